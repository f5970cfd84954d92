// The command line: splitting, the mode decision and the address conversion.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/setup.h"
#include "kit/scripted_keys.h"

namespace {

// The input serves three ways: as a command line, as address text and as a number written in two
// notations. SplitArguments is held against the input with its separators removed, ConvertAddress
// against Reference, and the arguments then drive EvaluateCommandLine on a fresh Setup. Check
// prints the broken rule and aborts, which libFuzzer records as a crash.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// The conversion worked out another way: the standard library's parser on
// the digits, the range applied afterwards.
int32_t Reference(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  const bool hex = !t.empty() && t[0] == '$';
  if (hex) t.remove_prefix(1);
  // Nothing left after the sign and "$", or a sign in a wrong place as in "--5" or "$-5", converts
  // to 0.
  if (t.empty() || t[0] == '+' || t[0] == '-') return 0;
  uint64_t v = 0;
  const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), v, hex ? 16 : 10);
  // Digits must reach the end of the text, so "12x" gives 0, as does a number too long for 64
  // bits.
  if (err != std::errc() || end != t.data() + t.size()) return 0;
  // Decimal follows the signed range: "-2147483648" passes, "2147483648" gives 0. Hexadecimal may
  // fill all 32 bits with either sign.
  const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  if (v > limit) return 0;
  // Negating in unsigned arithmetic cannot overflow, and the low 32 bits are then read as signed:
  // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
  return static_cast<int32_t>(static_cast<uint32_t>(negative ? 0 - v : v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = driver::SplitArguments(line);
  std::string kept;
  for (const char c : line)
    if (static_cast<unsigned char>(c) > 32) kept += c;
  std::string joined;
  for (const auto& a : args) {
    Check(!a.empty(), "no empty argument");
    for (const char c : a) Check(static_cast<unsigned char>(c) > 32, "no separator inside an argument");
    joined += a;
  }
  Check(joined == kept, "splitting loses and adds nothing");

  for (const auto& a : args) Check(text::ConvertAddress(a) == Reference(a), "the address conversion");
  Check(text::ConvertAddress(line) == Reference(line), "the address conversion of the raw text");

  // The same address in decimal and in hexadecimal after "$" is the same.
  FuzzedDataProvider in(data, size);
  const auto n = in.ConsumeIntegral<uint32_t>();
  char dec[16], hexText[16];
  // The mask keeps the number within 2147483647; above that the decimal form would give 0 while
  // the hexadecimal one still converted.
  std::snprintf(dec, sizeof dec, "%u", n & 0x7FFFFFFFu);
  std::snprintf(hexText, sizeof hexText, in.ConsumeBool() ? "$%X" : "$%x", n & 0x7FFFFFFFu);
  Check(text::ConvertAddress(dec) == text::ConvertAddress(hexText), "decimal and hexadecimal agree");

  kit::Screen screen;
  kit::ScriptedKeys keys;
  driver::Setup setup(screen, keys);
  driver::EvaluateCommandLine(setup, args);
  // The keyword without a second argument is no memory mode; "XEQ*SET" alone is then expected as
  // the file name.
  Check(setup.InMemoryMode == (args.size() == 2 && args[0] == "XEQ*SET"), "memory mode only for the exact keyword");
  if (setup.InMemoryMode || args.empty())
    Check(setup.EditorFileName == "VOK.EXE", "the default name stays");
  else {
    // Cut to 79 bytes, or up to 3 fewer so as not to split a UTF-8 character.
    const std::string& name = setup.EditorFileName;
    const size_t full = std::min(args[0].size(), driver::MaxFileNameLength);
    Check(args[0].compare(0, name.size(), name) == 0 && name.size() <= full && name.size() + 3 >= full,
          "the first argument, cut to 79");
  }
  return 0;
}
