#include "config/config_record.h"

#include <algorithm>

namespace config {
namespace {

void PutText(ConfigRecord& r, Field f, std::string_view text) {
  r[f.Offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size() && i + 1 < f.Width; ++i) r[f.Offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

ConfigRecord MakeFactory() {
  ConfigRecord r;
  PutText(r, field::Signature, SignatureText);
  for (const Setting& s : Settings) r.At(s.At) = s.Factory;
  // The opaque fields hold recognisable non-zero values, so that a test can
  // tell which bytes came from where.
  for (size_t i = 0; i < field::OpaqueBytes.Width; ++i)
    r[field::OpaqueBytes.Offset + i] = static_cast<uint8_t>(0xA1 + 0x11 * i);
  r[field::OpaqueWord.Offset + 0] = 0x34;  // 0x1234, little-endian
  r[field::OpaqueWord.Offset + 1] = 0x12;
  // Texts: every position filled, the ones beyond the length too, so that
  // carrying them along unchanged can be checked.
  for (size_t i = 1; i < field::OpaqueText30.Width; ++i) r[field::OpaqueText30.Offset + i] = '.';
  PutText(r, field::OpaqueText30, "FACTORY-TEXT-30");
  for (size_t i = 1; i < field::OpaqueText55.Width; ++i) r[field::OpaqueText55.Offset + i] = '~';
  PutText(r, field::OpaqueText55, "FACTORY TEXT OF THE FIFTY-FIVE FIELD");
  return r;
}

}  // namespace

const ConfigRecord& CompiledInRecord() {
  static const ConfigRecord record = MakeFactory();
  return record;
}

const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : Settings)
    if (s.Name == name) return &s;
  return nullptr;
}

ConfigRecord FactoryRestored(const ConfigRecord& working, const ConfigRecord& factory) {
  ConfigRecord r = factory;
  const Field word = field::OpaqueWord;
  r[word.Offset] = working[word.Offset];
  r[word.Offset + 1] = working[word.Offset + 1];
  // Only as far as the length reaches, so the factory bytes beyond it stay.
  const size_t at = field::OpaqueText55.Offset;
  const size_t length = std::min<size_t>(working[at], OpaqueText55Max);
  r[at] = static_cast<uint8_t>(length);
  std::copy_n(working.Bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), length,
              r.Bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
  return r;
}

}  // namespace config
