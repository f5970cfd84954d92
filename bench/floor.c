/* The floor: the main menu as one precomposed frame written at once, the
 * highlight moved by rewriting two items, no terminal library at all.
 * Nothing can show the same menu for less. Keys: Down, Up, Home, End move;
 * Enter or Escape quits. */
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* Builds escape sequences and UTF-8 text in byte buffers with a running length, then hands each
   buffer to write(). Compose fills the static frame with item 0 highlighted, which main matches by
   starting its pick at 0; from then on main reads keys in raw mode and Move sends the two
   repainted items. Rows and columns count from 1, as the cursor-position sequence does, and
   Compose and Item must place the items on the same cells. */
enum { Left = 25, Right = 55, Top = 5, Items = 5, FirstItemRow = 9, TextColumn = 29 };

static const char* const items[Items] = {"A Color Selections      ", "B Operating Selections  ",
                                         "C Factory Settings      ", "D Quit - Save Changes   ",
                                         "E Quit - Abandon Changes"};

/* PC colours as SGR: light gray on blue, yellow frame, white on red. */
#define NORMAL "\x1b[0;37;44m"
#define FRAME "\x1b[0;93;44m"
#define TITLE "\x1b[0;97;44m"
#define SELECTED "\x1b[0;97;41m"
#define MARKER "\x1b[0;93;41m"
#define SHADOW "\x1b[0;90;40m"

static char frame[4096];
static size_t frameLength;

static void Add(char* buf, size_t* len, const char* s) {
  size_t n = strlen(s);
  memcpy(buf + *len, s, n); /* NOLINT(bugprone-not-null-terminated-result): bytes for write(), no string */
  *len += n;
}

/* sprintf also stores a terminating zero, which the length leaves out, so the next piece
   overwrites it. */
static void At(char* buf, size_t* len, int row, int col) {
  *len += (size_t)sprintf(buf + *len, "\x1b[%d;%dH", row, col);
}

static void Item(char* buf, size_t* len, int i, int highlighted) {
  At(buf, len, FirstItemRow + i, TextColumn - 1);
  if (highlighted) {
    Add(buf, len, MARKER "\xe2\x96\xa0" SELECTED);
  } else {
    Add(buf, len, NORMAL " ");
  }
  Add(buf, len, items[i]);
}

static void Compose(void) {
  char* b = frame;
  size_t* n = &frameLength;
  Add(b, n, "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
  for (int row = Top; row <= Top + 10; ++row) {
    At(b, n, row, Left);
    const char *l = "\xe2\x94\x82", *m = " ", *r = "\xe2\x94\x82"; /* │ │ */
    if (row == Top) l = "\xe2\x94\x8c", m = "\xe2\x94\x80", r = "\xe2\x94\x90";
    if (row == Top + 2) l = "\xe2\x94\x9c", m = "\xe2\x94\x80", r = "\xe2\x94\xa4";
    if (row == Top + 10) l = "\xe2\x94\x94", m = "\xe2\x94\x80", r = "\xe2\x94\x98";
    Add(b, n, FRAME);
    Add(b, n, l);
    /* A filler other than a blank marks the three ruled rows. The other rows need exactly 29 cells
       inside, such as 2 + 25 + 2 for the title or 3 + 24 + 2 for an item, or the right edge misses
       column 55. */
    if (*m == ' ') {
      Add(b, n, NORMAL);
      if (row == Top + 1) {
        Add(b, n, "  " TITLE "VOKSETUP  v1.55 Main Menu" NORMAL "  ");
      } else if (row >= FirstItemRow && row < FirstItemRow + Items) {
        Add(b, n, row == FirstItemRow ? "  " MARKER "\xe2\x96\xa0" SELECTED : "   ");
        Add(b, n, items[row - FirstItemRow]);
        Add(b, n, NORMAL "  ");
      } else {
        Add(b, n, "                             ");
      }
      Add(b, n, FRAME);
    } else {
      for (int c = Left + 1; c < Right; ++c) Add(b, n, m);
    }
    Add(b, n, r);
    if (row > Top) {
      At(b, n, row, Left - 1);
      Add(b, n, SHADOW "\xe2\x96\x88"); /* █ */
    }
  }
  At(b, n, Top + 11, Left - 1);
  Add(b, n, SHADOW);
  for (int c = 0; c < Right - Left; ++c) Add(b, n, "\xe2\x96\x80"); /* ▀ */
  Add(b, n, "\x1b[0m");
}

/* Going from A to B takes 42 + 55 = 97 bytes, well within the buffer. */
static void Move(int from, int to) {
  char buf[512];
  size_t n = 0;
  Item(buf, &n, from, 0);
  Item(buf, &n, to, 1);
  if (write(1, buf, n) < 0) return;
}

int main(void) {
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  Compose();
  if (write(1, frame, frameLength) < 0) return 1;
  int pick = 0;
  for (;;) {
    char key[16];
    ssize_t n = read(0, key, sizeof key);
    if (n <= 0) break;
    /* A lone Escape is told from a cursor key by its length alone, which relies on a key's whole
       sequence arriving in one read. */
    if (key[0] == '\r' || key[0] == '\n' || (n == 1 && key[0] == 27)) break;
    if (n < 3 || key[0] != 27) continue;
    int to = pick;
    /* The last byte names the key, so ESC [ B and ESC O B both mean Down. */
    switch (key[n - 1]) {
      case 'B': to = (pick + 1) % Items; break;
      /* Adding Items first keeps the remainder from going negative: from 0, (0 + 4) % 5 gives 4. */
      case 'A': to = (pick + Items - 1) % Items; break;
      case 'H': to = 0; break;
      case 'F': to = Items - 1; break;
    }
    if (to != pick) Move(pick, to);
    pick = to;
  }
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  if (write(1, leave, sizeof leave - 1) < 0) return 1;
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
