// The editor's 137-byte configuration record, handled as raw bytes at fixed
// offsets. A layout error here would corrupt the editor's program file, so
// every field is a named offset and width, pinned by a table test.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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
inline constexpr Field OpaqueWord{20, 2};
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

inline constexpr size_t OpaqueText55Max = 55;

struct ConfigRecord {
  std::array<uint8_t, RecordSize> Bytes{};

  uint8_t& operator[](size_t offset) { return Bytes[offset]; }
  uint8_t operator[](size_t offset) const { return Bytes[offset]; }
  uint8_t& At(Field f) { return Bytes[f.Offset]; }
  uint8_t At(Field f) const { return Bytes[f.Offset]; }

  // Whole-record copy and compare, exactly 137 bytes.
  void CopyFrom(const uint8_t* src) { std::memcpy(Bytes.data(), src, RecordSize); }
  void CopyTo(uint8_t* dst) const { std::memcpy(dst, Bytes.data(), RecordSize); }
  bool SameAs(const uint8_t* other) const { return std::memcmp(Bytes.data(), other, RecordSize) == 0; }
  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};
static_assert(sizeof(ConfigRecord) == RecordSize, "the record is copied as raw bytes");

// The record the program carries compiled in.
const ConfigRecord& CompiledInRecord();

// True when the 12 signature characters stand at offsets 1 to 12 of p.
inline bool HasSignatureAt(const uint8_t* p) {
  return std::memcmp(p + 1, SignatureText.data(), SignatureText.size()) == 0;
}

}  // namespace config
