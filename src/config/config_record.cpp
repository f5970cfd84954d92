#include "config/config_record.h"

namespace config {
namespace {

// PC colour numbers, to make the factory table read like its documentation.
enum : uint8_t { Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray, DarkGray, LightBlue,
                 LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White };

void PutText(ConfigRecord& r, Field f, std::string_view text) {
  r[f.Offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size() && i + 1 < f.Width; ++i) r[f.Offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

ConfigRecord MakeFactory() {
  ConfigRecord r;
  PutText(r, field::Signature, SignatureText);
  r.At(field::OverallBackground) = Black;
  r.At(field::RulerFg) = Cyan;
  // The opaque fields hold recognisable non-zero values, so that a test can
  // tell which bytes came from where.
  r[field::OpaqueBytes.Offset + 0] = 0xA1;
  r[field::OpaqueBytes.Offset + 1] = 0xB2;
  r[field::OpaqueBytes.Offset + 2] = 0xC3;
  r.At(field::RulerBg) = Black;
  r.At(field::TextFg) = LightGray;
  r[field::OpaqueWord.Offset + 0] = 0x34;  // 0x1234, little-endian
  r[field::OpaqueWord.Offset + 1] = 0x12;
  r.At(field::TextBg) = Black;
  r.At(field::EditedTextFg) = White;
  r.At(field::EditedTextBg) = Black;
  r.At(field::BorderFg) = Red;
  r.At(field::BorderBg) = Black;
  r.At(field::BorderHighlightFg) = LightRed;
  r.At(field::BorderHighlightBg) = Black;
  r.At(field::AddressFg) = Cyan;
  r.At(field::AddressBg) = Black;
  r.At(field::StatusLineFg) = Black;
  r.At(field::StatusLineBg) = Cyan;
  r.At(field::FilenameLineFg) = Brown;
  r.At(field::FilenameLineBg) = Black;
  r.At(field::PromptLineFg) = Yellow;
  r.At(field::PromptLineBg) = Black;
  r.At(field::HelpScreenFg) = LightGray;
  r.At(field::HelpScreenBg) = Black;
  r.At(field::CursorPositionFg) = Black;
  r.At(field::CursorPositionBg) = LightGray;
  r.At(field::EbcdicTranslation) = 0;
  // Texts: every position filled, the ones beyond the length too, so that
  // carrying them along unchanged can be checked.
  for (size_t i = 1; i < field::OpaqueText30.Width; ++i) r[field::OpaqueText30.Offset + i] = '.';
  PutText(r, field::OpaqueText30, "FACTORY-TEXT-30");
  r.At(field::AutoWriteEdits) = 0;
  for (size_t i = 1; i < field::OpaqueText55.Width; ++i) r[field::OpaqueText55.Offset + i] = '~';
  PutText(r, field::OpaqueText55, "FACTORY TEXT OF THE FIFTY-FIVE FIELD");
  r.At(field::SnowChecking) = 0;
  r.At(field::AlphaFilter) = 0;
  r.At(field::GroupedHex) = 0;
  r.At(field::DecimalAddresses) = 0;
  r.At(field::ExactSearchMatching) = 0;
  r.At(field::ReversePresentation) = 0;
  r.At(field::ReuseFindStrings) = 1;
  return r;
}

}  // namespace

const ConfigRecord& CompiledInRecord() {
  static const ConfigRecord record = MakeFactory();
  return record;
}

}  // namespace config
