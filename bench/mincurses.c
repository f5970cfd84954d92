/* The same menu through ncursesw with nothing around it: what the library
 * itself costs to start, draw, move a highlight and end.
 *   mincurses [4]   4: the four items of voksetup's unchanged main menu */
#define _XOPEN_SOURCE_EXTENDED 1 /* NOLINT(bugprone-reserved-identifier): asks curses.h for the wide API */
#include <curses.h>
#include <locale.h>
#include <string.h>
#include <wchar.h>

enum { Left = 25, Right = 55, Top = 5, MostItems = 5, FirstItemRow = 9, TextColumn = 29 };
/* Numbering starts at 1 because curses reserves pair 0 for the default colours. */
enum { Normal = 1, Frame, Title, Selected, Marker, Shadow };

static const char* items[MostItems] = {"A Color Selections      ", "B Operating Selections  ",
                                       "C Factory Settings      ", "D Quit - Save Changes   ",
                                       "E Quit - Abandon Changes"};
static int Items = MostItems;

/* PC colour numbers to the terminal's: red and blue trade places. */
static short Colour(int pc) { return (short)((pc & 10) | ((pc & 1) << 2) | ((pc & 4) >> 2)); }

static void Put(int row, int col, wchar_t ch, int pair) {
  cchar_t c;
  wchar_t s[2] = {ch, 0};
  setcchar(&c, s, 0, (short)pair, NULL);
  mvadd_wch(row - 1, col - 1, &c);
}

static void Item(int i, int highlighted) {
  Put(FirstItemRow + i, TextColumn - 1, highlighted ? L'\x25a0' : L' ', highlighted ? Marker : Normal);
  /* This pair is for mvaddstr; Put carries its own pair inside the cell. */
  attrset(COLOR_PAIR(highlighted ? Selected : Normal));
  mvaddstr(FirstItemRow + i - 1, TextColumn - 1, items[i]);
}

static void Draw(void) {
  attrset(COLOR_PAIR(Normal));
  const int bottom = Top + 5 + Items;
  for (int row = Top; row <= bottom; ++row) mvhline(row - 1, Left - 1, ' ', Right - Left + 1);
  for (int col = Left + 1; col < Right; ++col) {
    Put(Top, col, L'\x2500', Frame);
    Put(Top + 2, col, L'\x2500', Frame);
    Put(bottom, col, L'\x2500', Frame);
  }
  for (int row = Top + 1; row < bottom; ++row) {
    Put(row, Left, row == Top + 2 ? L'\x251c' : L'\x2502', Frame);
    Put(row, Right, row == Top + 2 ? L'\x2524' : L'\x2502', Frame);
  }
  Put(Top, Left, L'\x250c', Frame);
  Put(Top, Right, L'\x2510', Frame);
  Put(bottom, Left, L'\x2514', Frame);
  Put(bottom, Right, L'\x2518', Frame);
  for (int row = Top + 1; row <= bottom; ++row) Put(row, Left - 1, L'\x2588', Shadow);
  for (int col = Left - 1; col < Right - 1; ++col) Put(bottom + 1, col, L'\x2580', Shadow);
  attrset(COLOR_PAIR(Title));
  mvaddstr(Top, 27, "VOKSETUP  v1.55 Main Menu");
  for (int i = 0; i < Items; ++i) Item(i, 0);
  Item(0, 1);
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "4") == 0) {
    Items = 4;
    items[3] = "D Quit (no changes made)";
  }
  setlocale(LC_ALL, "");
  set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(Normal, Colour(7), Colour(1));
  init_pair(Frame, Colour(14), Colour(1));
  init_pair(Title, Colour(15), Colour(1));
  init_pair(Selected, Colour(15), Colour(4));
  init_pair(Marker, Colour(14), Colour(4));
  init_pair(Shadow, Colour(8), Colour(0));
  Draw();
  refresh();
  int pick = 0;
  for (;;) {
    int key = getch();
    int to = pick;
    if (key == '\r' || key == '\n' || key == KEY_ENTER || key == 27 || key == ERR) break;
    if (key == KEY_DOWN) to = (pick + 1) % Items;
    if (key == KEY_UP) to = (pick + Items - 1) % Items;
    if (key == KEY_HOME) to = 0;
    if (key == KEY_END) to = Items - 1;
    if (to != pick) {
      Item(pick, 0);
      Item(to, 1);
      pick = to;
      refresh();
    }
  }
  endwin();
  return 0;
}
