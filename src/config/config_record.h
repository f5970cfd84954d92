// The editor's 137-byte configuration record, handled as raw bytes at fixed
// offsets. A layout error here would corrupt the editor's program file, so
// every field is a named offset and width, pinned by a table test.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace config {

inline constexpr size_t RecordSize = 137;
inline constexpr std::string_view SignatureText = "VOCOLORTABLE";

struct Field {
  size_t Offset;
  size_t Width;
};

namespace field {
inline constexpr Field Signature{0, 13};
inline constexpr Field OverallBackground{13, 1};
inline constexpr Field RulerFg{14, 1};
inline constexpr Field OpaqueBytes{15, 3};
inline constexpr Field RulerBg{18, 1};
inline constexpr Field TextFg{19, 1};
#ifndef VOK_LAYOUT_TRIAL
inline constexpr Field OpaqueWord{20, 2};
#else
// The layout trial (tests/config): a new option takes the word's second
// byte, to see that every writer of the record follows the widths.
inline constexpr Field OpaqueWord{20, 1};
inline constexpr Field TrialOption{21, 1};
#endif
inline constexpr Field TextBg{22, 1};
inline constexpr Field EditedTextFg{23, 1};
inline constexpr Field EditedTextBg{24, 1};
inline constexpr Field BorderFg{25, 1};
inline constexpr Field BorderBg{26, 1};
inline constexpr Field BorderHighlightFg{27, 1};
inline constexpr Field BorderHighlightBg{28, 1};
inline constexpr Field AddressFg{29, 1};
inline constexpr Field AddressBg{30, 1};
inline constexpr Field StatusLineFg{31, 1};
inline constexpr Field StatusLineBg{32, 1};
inline constexpr Field FilenameLineFg{33, 1};
inline constexpr Field FilenameLineBg{34, 1};
inline constexpr Field PromptLineFg{35, 1};
inline constexpr Field PromptLineBg{36, 1};
inline constexpr Field HelpScreenFg{37, 1};
inline constexpr Field HelpScreenBg{38, 1};
inline constexpr Field CursorPositionFg{39, 1};
inline constexpr Field CursorPositionBg{40, 1};
inline constexpr Field EbcdicTranslation{41, 1};
inline constexpr Field OpaqueText30{42, 31};
inline constexpr Field AutoWriteEdits{73, 1};
inline constexpr Field OpaqueText55{74, 56};
inline constexpr Field SnowChecking{130, 1};
inline constexpr Field AlphaFilter{131, 1};
inline constexpr Field GroupedHex{132, 1};
inline constexpr Field DecimalAddresses{133, 1};
inline constexpr Field ExactSearchMatching{134, 1};
inline constexpr Field ReversePresentation{135, 1};
inline constexpr Field ReuseFindStrings{136, 1};
}  // namespace field

// The longest text the 55-character field holds after its length byte.
inline constexpr size_t OpaqueText55Max = field::OpaqueText55.Width - 1;

// The settings a user changes: the colour bytes and the options.
enum class Kind : uint8_t { Foreground, Background, Flag };

struct Setting {
  std::string_view Name;  // the key of the text form
  Field At;               // one byte
  Kind Type;
  std::string_view Label;  // the menu item that edits it
  uint8_t Factory;
};

// Colour numbers, to make the table read like the editor's documentation.
namespace colour {
// clang-format off
enum : uint8_t { Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray, DarkGray, LightBlue,
                 LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White };
// clang-format on
}  // namespace colour

// Menu order: the colour menu's roles, each foreground before background,
// then the operating menu's options. Not the record's order.
inline constexpr auto Settings = std::to_array<Setting>({
    {"overall-background", field::OverallBackground, Kind::Background, "Overall Background", colour::Black},
    {"ruler.foreground", field::RulerFg, Kind::Foreground, "Ruler Color", colour::Cyan},
    {"ruler.background", field::RulerBg, Kind::Background, "Ruler Color", colour::Black},
    {"text.foreground", field::TextFg, Kind::Foreground, "Text Color", colour::LightGray},
    {"text.background", field::TextBg, Kind::Background, "Text Color", colour::Black},
    {"edited-text.foreground", field::EditedTextFg, Kind::Foreground, "Edited Text Color", colour::White},
    {"edited-text.background", field::EditedTextBg, Kind::Background, "Edited Text Color", colour::Black},
    {"cursor-position.foreground", field::CursorPositionFg, Kind::Foreground, "Cursor Position Color", colour::Black},
    {"cursor-position.background", field::CursorPositionBg, Kind::Background, "Cursor Position Color",
     colour::LightGray},
    {"border.foreground", field::BorderFg, Kind::Foreground, "Border Color", colour::Red},
    {"border.background", field::BorderBg, Kind::Background, "Border Color", colour::Black},
    {"border-highlight.foreground", field::BorderHighlightFg, Kind::Foreground, "Border Highlight Color",
     colour::LightRed},
    {"border-highlight.background", field::BorderHighlightBg, Kind::Background, "Border Highlight Color",
     colour::Black},
    {"address.foreground", field::AddressFg, Kind::Foreground, "Address Color", colour::Cyan},
    {"address.background", field::AddressBg, Kind::Background, "Address Color", colour::Black},
    {"status-line.foreground", field::StatusLineFg, Kind::Foreground, "Status Line Color", colour::Black},
    {"status-line.background", field::StatusLineBg, Kind::Background, "Status Line Color", colour::Cyan},
    {"prompt-line.foreground", field::PromptLineFg, Kind::Foreground, "Prompt Line Color", colour::Yellow},
    {"prompt-line.background", field::PromptLineBg, Kind::Background, "Prompt Line Color", colour::Black},
    {"filename-line.foreground", field::FilenameLineFg, Kind::Foreground, "Filename Line Color", colour::Brown},
    {"filename-line.background", field::FilenameLineBg, Kind::Background, "Filename Line Color", colour::Black},
    {"help-screen.foreground", field::HelpScreenFg, Kind::Foreground, "Help Screen Color", colour::LightGray},
    {"help-screen.background", field::HelpScreenBg, Kind::Background, "Help Screen Color", colour::Black},
    {"alpha-filter", field::AlphaFilter, Kind::Flag, "Alpha Filter", 0},
    {"grouped-hex", field::GroupedHex, Kind::Flag, "Grouped Hex", 0},
    {"decimal-addresses", field::DecimalAddresses, Kind::Flag, "Decimal Addresses", 0},
    {"exact-search-matching", field::ExactSearchMatching, Kind::Flag, "Exact Search Matching", 0},
    {"reverse-presentation", field::ReversePresentation, Kind::Flag, "Reverse Presentation", 0},
    {"reuse-find-strings", field::ReuseFindStrings, Kind::Flag, "Reuse find strings", 1},
    {"auto-write-edits", field::AutoWriteEdits, Kind::Flag, "Auto Write Edits", 0},
    {"ebcdic-translation", field::EbcdicTranslation, Kind::Flag, "EBCDIC Translation", 0},
    {"snow-checking", field::SnowChecking, Kind::Flag, "Snow Checking", 0},
#ifdef VOK_LAYOUT_TRIAL
    {"trial-option", field::TrialOption, Kind::Flag, "Trial Option", 0},
#endif
});
inline constexpr size_t SettingCount = Settings.size();

// The table read the screens' way. The options are its last rows; before
// them stand the colour roles, each foreground followed by its background,
// or a background alone (the overall background).
struct Role {
  std::string_view Label;
  Field Fg;  // width 0 for a role without a foreground
  Field Bg;
  constexpr bool HasForeground() const { return Fg.Width != 0; }
};

namespace table {
constexpr size_t CountOf(Kind k) {
  size_t n = 0;
  for (const Setting& s : Settings) n += s.Type == k ? 1 : 0;
  return n;
}
constexpr size_t FirstFlag() {
  size_t i = 0;
  while (i < Settings.size() && Settings[i].Type != Kind::Flag) ++i;
  return i;
}
// True when the options close the table and each foreground has its
// background, of the same label, right after it.
constexpr bool InScreenOrder() {
  for (size_t i = FirstFlag(); i < Settings.size(); ++i)
    if (Settings[i].Type != Kind::Flag) return false;
  for (size_t i = 0; i < FirstFlag(); ++i)
    if (Settings[i].Type == Kind::Foreground && (i + 1 >= FirstFlag() || Settings[i + 1].Type != Kind::Background ||
                                                 Settings[i + 1].Label != Settings[i].Label))
      return false;
  return true;
}
}  // namespace table
static_assert(table::InScreenOrder(), "the screens read the table as roles, then options");

inline constexpr size_t FirstOption = table::FirstFlag();
inline constexpr size_t OptionCount = SettingCount - FirstOption;
// Every background is a role: paired with the foreground before it, or alone.
inline constexpr size_t RoleCount = table::CountOf(Kind::Background);

// The colour menu's items, in its order.
inline constexpr std::array<Role, RoleCount> Roles = [] {
  std::array<Role, RoleCount> roles{};
  size_t n = 0;
  for (size_t i = 0; i < FirstOption; ++i) {
    const Setting& s = Settings[i];
    if (s.Type != Kind::Background) continue;
    const bool paired = i > 0 && Settings[i - 1].Type == Kind::Foreground;
    roles[n++] = Role{s.Label, paired ? Settings[i - 1].At : Field{0, 0}, s.At};
  }
  return roles;
}();

// The role one of whose colours is that byte; naming a byte of no role does
// not compile where a constant is needed.
constexpr const Role& RoleOf(Field colour) {
  for (const Role& r : Roles)
    if ((r.HasForeground() && r.Fg.Offset == colour.Offset) || r.Bg.Offset == colour.Offset) return r;
  throw "no colour role has that byte";
}

// Option i of the operating menu, from 0.
constexpr const Setting& Option(size_t i) { return Settings[FirstOption + i]; }

// The colour lists' names without the padding the menu shows; entry n names
// colour number n.
inline constexpr std::array<std::string_view, 16> ColourNames = {
    "Black",     "Blue",       "Green",       "Cyan",       "Red",       "Magenta",       "Brown",  "Light Gray",
    "Dark Gray", "Light Blue", "Light Green", "Light Cyan", "Light Red", "Light Magenta", "Yellow", "White"};

// Highest colour number a setting of this kind takes.
inline constexpr uint8_t MaxColour(Kind k) { return k == Kind::Foreground ? 15 : 7; }

// The setting of that key, or nullptr.
const Setting* FindSetting(std::string_view name);

struct ConfigRecord {
  std::array<uint8_t, RecordSize> Bytes{};

  uint8_t& operator[](size_t offset) { return Bytes[offset]; }
  uint8_t operator[](size_t offset) const { return Bytes[offset]; }
  uint8_t& At(Field f) { return Bytes[f.Offset]; }
  uint8_t At(Field f) const { return Bytes[f.Offset]; }
  // A field's bytes, over its width.
  std::span<uint8_t> Of(Field f) { return std::span(Bytes).subspan(f.Offset, f.Width); }
  std::span<const uint8_t> Of(Field f) const { return std::span(Bytes).subspan(f.Offset, f.Width); }

  // Whole-record copy and compare, exactly 137 bytes.
  void CopyFrom(const uint8_t* src) { std::memcpy(Bytes.data(), src, RecordSize); }
  void CopyTo(uint8_t* dst) const { std::memcpy(dst, Bytes.data(), RecordSize); }
  bool SameAs(const uint8_t* other) const { return std::memcmp(Bytes.data(), other, RecordSize) == 0; }
  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};
static_assert(sizeof(ConfigRecord) == RecordSize, "the record is copied as raw bytes");

// The record the program carries compiled in.
const ConfigRecord& CompiledInRecord();

// The factory restore: `factory` over `working`, except the editor's own
// word and the text of the 55-character field within its length (cut to
// OpaqueText55Max), which keep the values of `working`.
ConfigRecord FactoryRestored(const ConfigRecord& working, const ConfigRecord& factory);

// True when the 12 signature characters stand at offsets 1 to 12 of p.
inline bool HasSignatureAt(const uint8_t* p) {
  return std::memcmp(p + 1, SignatureText.data(), SignatureText.size()) == 0;
}

}  // namespace config
