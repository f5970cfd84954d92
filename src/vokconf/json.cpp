#include "json.h"

#include <cmath>
#include <set>

#include "text/utf8.h"

namespace vokconf {

namespace {

// Four digits hold no code above 0xFFFF; the highest one passed here is 0x2029.
void AppendEscape(std::string& out, uint32_t code) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(code >> shift) & 0xF];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (b == '"' || b == '\\') out += '\\';
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t code = 0;
    size_t n = text::Utf8SequenceAt(utf8, i, code);
    if (n == 0) code = 0xFFFD, n = 1;  // a stray byte
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029) {
      AppendEscape(out, code);
    } else if (code == 0xFFFD) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

// Three bytes make 24 bits and so four digits. A short last group is filled with zero bits: n
// bytes give n + 1 digits and the rest is '=', so "M" becomes "TQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

std::string JsonNameMembers(std::string_view key, std::string_view name) {
  std::string out = "\"";
  out += key;
  out += "\":";
  const bool exact = text::FirstNonUtf8(name) == std::string_view::npos;
  AppendJsonString(out, name);  // a stray byte becomes U+FFFD
  if (!exact) {
    out += ",\"";
    out += key;
    out += "_bytes\":\"";
    out += Base64(name);
    out += '"';
  }
  return out;
}

namespace {

// Deeper than any settings object: the rest is refused, not followed.
constexpr int DeepestObject = 16;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  JsonLeaves Read() {
    Blanks();
    if (!Peek('{')) return Fail("a JSON settings text is one object");
    if (!Object("", 0)) return std::move(result_);
    Blanks();
    if (at_ != text_.size()) return Fail("more after the settings object");
    TakeLine();
    return std::move(result_);
  }

 private:
  JsonLeaves Fail(const std::string& why) {
    Failed(why);
    return std::move(result_);
  }
  // Keeps the first error, so a caller up the chain may report its own, vaguer one without hiding
  // the cause. Returning false lets a parsing step fail in one statement.
  bool Failed(const std::string& why) {
    if (result_.Error.empty()) result_.Error = std::to_string(line_) + ": not a JSON settings object: " + why;
    result_.Leaves.clear();
    return false;
  }

  // A line of show --json (or of show --factory --json): its settings, not
  // its file's name.
  void TakeLine() {
    if (!hasSettings_) {
      // The line of a file that show could not read: its failure, upstream
      // in the pipe, is what went wrong.
      const JsonLeaf* exit = nullptr;
      const toml::value<std::string>* error = nullptr;
      for (const JsonLeaf& l : result_.Leaves) {
        if (l.Name == "exit") exit = &l;
        if (l.Name == "error") error = l.Value->as_string();
      }
      if (exit != nullptr && error != nullptr) {
        result_.Error = std::to_string(exit->Line) + ": the line of a file that failed (" + error->get() +
                        "), which holds no settings";
        result_.Leaves.clear();
      }
      return;
    }
    // Beside its settings a line names its file, nothing else: a setting
    // there would be taken or lost by the members' order.
    std::vector<JsonLeaf> kept;
    for (JsonLeaf& l : result_.Leaves) {
      if (l.Name == "file" || l.Name == "file_bytes" || l.Name == "factory") continue;
      if (l.Name == "settings") {
        line_ = l.Line;
        Failed("\"settings\" holds no object of settings");
        return;
      }
      if (l.Name.rfind("settings.", 0) != 0) {
        line_ = l.Line;
        Failed("\"" + l.Name + "\" stands beside \"settings\", where a line of show --json has only " +
               "\"file\", \"file_bytes\" or \"factory\"; put a setting inside \"settings\"");
        return;
      }
      l.Name.erase(0, 9);
      kept.push_back(std::move(l));
    }
    result_.Leaves = std::move(kept);
  }

  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      // The one place that counts lines. That is enough because a raw newline inside a string is
      // refused.
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
  }
  bool Expect(char c, const char* what) {
    Blanks();
    if (!Peek(c)) return Failed(std::string("expected ") + what);
    ++at_;
    return true;
  }

  bool Object(const std::string& prefix, int depth) {
    if (depth > DeepestObject) return Failed("objects nested too deep");
    ++at_;  // the '{'
    std::set<std::string> seen;
    Blanks();
    if (Peek('}')) {
      ++at_;
      return true;
    }
    for (;;) {
      Blanks();
      std::string key;
      if (!Peek('"')) return Failed("expected a key in double quotes");
      if (!String(key)) return false;
      if (!seen.insert(key).second) return Failed("the key \"" + key + "\" is given twice");
      if (prefix.empty() && key == "settings") hasSettings_ = true;
      if (!Expect(':', "':' after a key")) return false;
      Blanks();
      // A key holding a dot is one name, as in TOML: kept apart in quotes.
      const std::string part = key.find('.') == std::string::npos ? key : "\"" + key + "\"";
      if (!Value(prefix.empty() ? part : prefix + "." + part, depth)) return false;
      Blanks();
      if (Peek(',')) {
        ++at_;
        continue;
      }
      return Expect('}', "',' or '}'");
    }
  }

  bool Value(const std::string& name, int depth) {
    const size_t line = line_;
    // An object leaves no leaf of its own, so an empty one adds nothing to the result.
    if (Peek('{')) return Object(name, depth + 1);
    std::unique_ptr<toml::node> value;
    if (Peek('"')) {
      std::string s;
      if (!String(s)) return false;
      value = std::make_unique<toml::value<std::string>>(std::move(s));
    } else if (Word("true")) {
      value = std::make_unique<toml::value<bool>>(true);
    } else if (Word("false")) {
      value = std::make_unique<toml::value<bool>>(false);
    } else if (Word("null")) {
      return Failed("null is no value for " + name);
    } else if (Peek('[')) {
      return Failed("a list is no value for " + name);
    } else if (!Number(value)) {
      return Failed("expected a value for " + name);
    }
    result_.Leaves.push_back({name, line, std::move(value)});
    return true;
  }

  // Moves on only when the word matches, so alternatives can be tried in turn. What follows is not
  // looked at: in "truex" the x fails later, where a comma or brace is expected.
  bool Word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool Number(std::unique_ptr<toml::node>& value) {
    const size_t start = at_;
    if (Peek('-')) ++at_;
    const size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // At least one digit, and no leading zero before others: 0 and -0 pass, 01 does not.
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return false;
    bool whole = true;
    if (Peek('.')) {
      whole = false;
      const size_t fraction = ++at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == fraction) return false;
    }
    if (Peek('e') || Peek('E')) {
      whole = false;
      ++at_;
      if (Peek('+') || Peek('-')) ++at_;
      const size_t exponent = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == exponent) return false;
    }
    // A copy, because strtod needs a terminated string. It also follows the locale's decimal
    // point: main sets LC_CTYPE alone, and under a decimal comma 200.5 would be read as 200.
    const std::string number(text_.substr(start, at_ - start));
    // A whole number of more digits than any byte needs is a bad value all
    // the same; it is kept as a fraction so that nothing overflows.
    if (whole && at_ - digits <= 18) {
      // 18 digits stay below the limit of int64_t, about 9.2e18, so stoll cannot throw here.
      value = std::make_unique<toml::value<int64_t>>(std::stoll(number));
      return true;
    }
    // JSON has one kind of number: 200.0 and 2e2 are 200, as a program that
    // holds every number as a double writes it.
    const double d = std::strtod(number.c_str(), nullptr);
    // The bound keeps the cast in range. 1e999 reads as infinity, which equals its own trunc but
    // fails the bound and stays a double, which no setting accepts.
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
      value = std::make_unique<toml::value<int64_t>>(static_cast<int64_t>(d));
    else
      value = std::make_unique<toml::value<double>>(d);
    return true;
  }

  bool Hex4(uint32_t& code) {
    if (at_ + 4 > text_.size()) return Failed("a \\u escape needs four hexadecimal digits");
    code = 0;
    for (size_t i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      // 16 stands for no digit, being one more than the largest.
      const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                             : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                    : 16;
      if (digit == 16) return Failed("a \\u escape needs four hexadecimal digits");
      code = code * 16 + digit;
    }
    return true;
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= text_.size()) return Failed("a string is not closed");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Failed("a control character inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return Failed("a string is not closed");
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
              return Failed("a \\u escape of half a character");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return Failed("a \\u escape of half a character");
          }
          text::AppendUtf8(out, code);
          break;
        }
        default: return Failed(std::string("an unknown escape \\") + e);
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t line_ = 1;
  bool hasSettings_ = false;  // a "settings" member at the top: a line of show --json
  JsonLeaves result_;
};

}  // namespace

// The error starts with the line number, and the caller puts the source's name before it. The
// leaves own their nodes, so the result must outlive pointers taken from it.
JsonLeaves ParseJsonSettings(std::string_view text) { return JsonReader(text).Read(); }

}  // namespace vokconf
