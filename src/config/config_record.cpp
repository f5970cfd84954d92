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
  std::span<uint8_t> bytes = r.Of(field::OpaqueBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA1 + 0x11 * i);
  std::span<uint8_t> word = r.Of(field::OpaqueWord);
  for (size_t i = 0; i < word.size(); ++i) word[i] = static_cast<uint8_t>(0x1234 >> (8 * i));  // little-endian
  // Texts: every position filled, the ones beyond the length too, so that
  // carrying them along unchanged can be checked.
  std::ranges::fill(r.Of(field::OpaqueText30).subspan(1), '.');
  PutText(r, field::OpaqueText30, "FACTORY-TEXT-30");
  std::ranges::fill(r.Of(field::OpaqueText55).subspan(1), '~');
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
  std::ranges::copy(working.Of(field::OpaqueWord), r.Of(field::OpaqueWord).begin());
  // Only as far as the length reaches, so the factory bytes beyond it stay.
  const size_t length = std::min<size_t>(working.At(field::OpaqueText55), OpaqueText55Max);
  r.At(field::OpaqueText55) = static_cast<uint8_t>(length);
  std::ranges::copy(working.Of(field::OpaqueText55).subspan(1, length), r.Of(field::OpaqueText55).begin() + 1);
  return r;
}

}  // namespace config
