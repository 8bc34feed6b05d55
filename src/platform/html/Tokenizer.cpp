#include "platform/html/Tokenizer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "platform/html/PageText.h"
#include "platform/html/TreeBuilder.h"

namespace platform::html {

namespace {

constexpr std::string_view kTagNames[] = {
    "",
#define PELLANDOR_TAG_NAME(n) #n,
    PELLANDOR_HTML_TAGS(PELLANDOR_TAG_NAME)
#undef PELLANDOR_TAG_NAME
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

uint32_t fnv(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ (unsigned char)c) * 16777619u;
  return h;
}

// ---- named character references -------------------------------------------------------------

struct NamedReference {
  std::string_view name;  // without its ";"
  bool legacy;            // may stand without the ";"
  std::string_view value;
};

constexpr NamedReference kNamedReferences[] = {
#include "platform/html/NamedReferences.inc"
};

constexpr size_t kLongestName = 31;
constexpr size_t kLongestLegacyName = 6;

// The names by hash: open addressing over a power of two of slots, each the reference's
// position plus one (0 for a free slot).
class NameTable {
 public:
  NameTable() {
    for (size_t i = 0; i < std::size(kNamedReferences); ++i) {
      size_t s = fnv(kNamedReferences[i].name) & kMask;
      while (slots_[s]) s = (s + 1) & kMask;
      slots_[s] = uint16_t(i + 1);
    }
  }
  const NamedReference* find(std::string_view name) const {
    for (size_t s = fnv(name) & kMask; slots_[s]; s = (s + 1) & kMask) {
      const NamedReference& r = kNamedReferences[slots_[s] - 1];
      if (r.name == name) return &r;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kSlots = 8192, kMask = kSlots - 1;
  uint16_t slots_[kSlots] = {};
};

const NameTable& names() {
  static const NameTable table;
  return table;
}

// ---- known tag names ------------------------------------------------------------------------

class TagTable {
 public:
  TagTable() {
    for (uint32_t t = 1; t < kKnownTags; ++t) {
      std::string_view n = TagName(t);
      size_t s = fnv(n) & kMask;
      while (slots_[s]) s = (s + 1) & kMask;
      slots_[s] = uint16_t(t);
    }
  }
  uint32_t find(std::string_view name, uint32_t hash) const {
    for (size_t s = hash & kMask; slots_[s]; s = (s + 1) & kMask)
      if (TagName(slots_[s]) == name) return slots_[s];
    return kNoTag;
  }

 private:
  static constexpr size_t kSlots = 512, kMask = kSlots - 1;
  uint16_t slots_[kSlots] = {};
};

const TagTable& tags() {
  static const TagTable table;
  return table;
}

}  // namespace

std::string_view TagName(uint32_t tag) {
  if (tag == k_annotation_xml) return "annotation-xml";
  return tag < kKnownTags ? kTagNames[tag] : std::string_view();
}

uint32_t Tokenizer::tagNumber(std::string_view name) const {
  uint32_t h = fnv(name);
  if (uint32_t t = tags().find(name, h)) return t;
  // Any other name: a number from its spelling, above the known ones. (Two names that share
  // it count as one; with 32 bits that is as good as never.)
  return h < kKnownTags ? h + kKnownTags : h;
}

bool Tokenizer::reference(size_t& at, bool inAttribute, std::string& out) const {
  const size_t n = in_.size();
  size_t p = at;
  if (p >= n) return false;
  if (in_[p] == '#') {
    size_t q = p + 1;
    bool hex = q < n && (in_[q] == 'x' || in_[q] == 'X');
    if (hex) ++q;
    size_t digits = q;
    uint32_t v = 0;
    while (q < n && (hex ? isxdigit((unsigned char)in_[q]) != 0 : isDigit(in_[q]))) {
      int d = isDigit(in_[q]) ? in_[q] - '0' : (lower(in_[q]) - 'a' + 10);
      v = v > 0x10FFFF ? v : v * (hex ? 16 : 10) + uint32_t(d);
      ++q;
    }
    if (q == digits) return false;  // "&#" or "&#x" without digits stays as written
    if (q < n && in_[q] == ';') ++q;
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
      out += kReplacementUtf8;
    else if (v >= 0x80 && v <= 0x9F)
      AppendUtf8(out, Windows1252High((unsigned char)v));
    else
      AppendUtf8(out, v);
    at = q;
    return true;
  }
  size_t q = p;
  while (q < n && q - p <= kLongestName && isAlnum(in_[q])) ++q;
  if (q == p) return false;
  std::string_view run = in_.substr(p, q - p);
  if (q < n && in_[q] == ';' && run.size() <= kLongestName) {
    if (const NamedReference* r = names().find(run)) {
      out += r->value;
      at = q + 1;
      return true;
    }
  }
  // The longest old name the run begins with, read without its ";".
  for (size_t len = std::min(run.size(), kLongestLegacyName); len >= 2; --len) {
    const NamedReference* r = names().find(run.substr(0, len));
    if (!r || !r->legacy) continue;
    size_t after = p + len;
    // In an attribute value, "&copy=" and "&copyx" are text as they stand.
    if (inAttribute && after < n && (in_[after] == '=' || isAlnum(in_[after]))) return false;
    out += r->value;
    at = after;
    return true;
  }
  return false;
}

void Tokenizer::switchTo(Text text, std::string_view endTag) {
  text_ = text;
  endTag_.assign(endTag);
}

void Tokenizer::emitText(std::string_view s) {
  if (!s.empty()) builder_.text(s);
}

// Text between tags in the data state: references decoded, NUL characters dropped (U+FFFD
// inside svg and math, but for their integration points). In RCDATA a NUL is U+FFFD too.
void Tokenizer::dataText(size_t from, size_t to) {
  const bool nulIsReplaced = text_ == Text::Rcdata || builder_.foreignText();
  size_t p = from;
  while (p < to) {
    size_t q = p;
    while (q < to && in_[q] != '&' && in_[q] != '\0') ++q;
    emitText(in_.substr(p, q - p));
    if (q >= to) break;
    if (in_[q] == '\0') {
      if (nulIsReplaced) emitText(kReplacementUtf8);
      p = q + 1;
      continue;
    }
    size_t at = q + 1;
    scratch_.clear();
    if (reference(at, false, scratch_)) {
      emitText(scratch_);
      p = at;
    } else {
      emitText("&");
      p = q + 1;
    }
  }
}

void Tokenizer::attributeValue(std::string& out, std::string_view raw) {
  // raw is a view of in_: references are read from the page itself.
  const size_t base = size_t(raw.data() - in_.data());
  size_t p = 0;
  while (p < raw.size()) {
    size_t q = p;
    while (q < raw.size() && raw[q] != '&' && raw[q] != '\0') ++q;
    out.append(raw.substr(p, q - p));
    if (q >= raw.size()) break;
    if (raw[q] == '\0') {
      out += kReplacementUtf8;
      p = q + 1;
      continue;
    }
    // A reference may not reach past the value's end.
    size_t at = base + q + 1;
    std::string_view saved = in_;
    in_ = in_.substr(0, base + raw.size());
    bool ok = reference(at, true, out);
    in_ = saved;
    if (ok) {
      p = at - base;
    } else {
      out += '&';
      p = q + 1;
    }
  }
}

void Tokenizer::newAttribute() {
  if (token_.count == token_.attributes.size()) token_.attributes.emplace_back();
  Attribute& a = token_.attributes[token_.count++];
  a = Attribute();
  a.name = uint32_t(token_.chars.size());
}

// A name the tag already has drops the attribute (the first of a name counts).
void Tokenizer::endAttributeName() {
  const size_t last = token_.count - 1;
  Attribute& a = token_.attributes[last];
  a.nameLength = uint32_t(token_.chars.size() - a.name);
  const std::string_view name = token_.nameOf(last);
  auto drop = [&] {
    token_.chars.resize(a.name);
    token_.count = last;  // (the value that follows is not kept)
    dropped_ = true;
  };
  // Only what the tree construction reads is kept, so that a tag of millions of attributes
  // costs no memory.
  if (!keepAll_ && (token_.end || !IsAttributeRead(name))) return drop();
  constexpr size_t kFew = 16;
  if (token_.count <= kFew) {
    for (size_t i = 0; i < last; ++i)
      if (token_.nameOf(i) == name) return drop();
    return;
  }
  // Many attributes: their names by hash.
  if (seen_.size() < token_.count + token_.count / 2) {
    std::vector<uint32_t>().swap(seen_);  // (the old table gone before the new one is made)
    seen_.assign(std::bit_ceil(std::max<size_t>(64, 2 * token_.count)), 0);
    for (size_t i = 0; i < last; ++i) {
      size_t s = fnv(token_.nameOf(i)) & (seen_.size() - 1);
      while (seen_[s]) s = (s + 1) & (seen_.size() - 1);
      seen_[s] = uint32_t(i + 1);
    }
  }
  size_t s = fnv(name) & (seen_.size() - 1);
  for (; seen_[s]; s = (s + 1) & (seen_.size() - 1))
    if (token_.nameOf(seen_[s] - 1) == name) return drop();
  seen_[s] = uint32_t(last + 1);
}

// The tag at in_[p] ("<" and a letter, or "</" and a letter); p moves past it. At the end of
// the page inside a tag, the tag is dropped.
void Tokenizer::tag(size_t& p) {
  const size_t n = in_.size();
  token_.end = in_[p + 1] == '/';
  token_.selfClosing = false;
  token_.count = 0;
  token_.chars.clear();
  seen_.clear();
  size_t q = p + (token_.end ? 2 : 1);
  token_.name.clear();
  while (q < n && !isSpace(in_[q]) && in_[q] != '/' && in_[q] != '>') {
    char c = in_[q++];
    if (c == '\0')
      token_.name += kReplacementUtf8;
    else
      token_.name += lower(c);
  }
  token_.tag = tagNumber(token_.name);
  keepAll_ = !token_.end && IsFormattingTag(token_.tag);
  // The attributes.
  while (true) {
    while (q < n && (isSpace(in_[q]) || in_[q] == '/')) {
      if (in_[q] == '/') {
        if (q + 1 < n && in_[q + 1] == '>') {
          token_.selfClosing = true;
          ++q;
          break;
        }
      }
      ++q;
    }
    if (q >= n) {
      p = n;
      return;
    }
    if (in_[q] == '>') break;
    // An attribute name: its first character may be "=".
    newAttribute();
    dropped_ = false;
    {
      std::string& name = token_.chars;
      size_t s = q;
      ++q;
      while (q < n && !isSpace(in_[q]) && in_[q] != '/' && in_[q] != '>' && in_[q] != '=') ++q;
      for (size_t k = s; k < q; ++k) {
        char c = in_[k];
        if (c == '\0')
          name += kReplacementUtf8;
        else
          name += lower(c);
      }
    }
    endAttributeName();
    while (q < n && isSpace(in_[q])) ++q;
    if (q >= n) {
      p = n;
      return;
    }
    if (in_[q] != '=') continue;
    ++q;
    while (q < n && isSpace(in_[q])) ++q;
    if (q >= n) {
      p = n;
      return;
    }
    std::string_view raw;
    if (in_[q] == '"' || in_[q] == '\'') {
      size_t e = in_.find(in_[q], q + 1);
      if (e == std::string_view::npos) {
        p = n;
        return;
      }
      raw = in_.substr(q + 1, e - q - 1);
      q = e + 1;
    } else if (in_[q] == '>') {
      break;  // a missing value
    } else {
      size_t s = q;
      while (q < n && !isSpace(in_[q]) && in_[q] != '>') ++q;
      raw = in_.substr(s, q - s);
    }
    if (!dropped_) attributeValue(token_.chars, raw);
  }
  p = q + 1;  // past the ">"
  // The names' table of a tag of many attributes is not kept while the tag is built.
  if (seen_.capacity() > 4096) std::vector<uint32_t>().swap(seen_);
  if (token_.end)
    builder_.endTag(token_);
  else
    builder_.startTag(token_);
}

namespace {

bool startsNoCase(std::string_view s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (lower(s[at + k]) != word[k]) return false;
  return true;
}

}  // namespace

void Tokenizer::doctype(std::string_view t) {
  // t: what stands between "<!DOCTYPE" and ">".
  DoctypeToken& d = doctype_;
  d = DoctypeToken();
  size_t p = 0;
  const size_t n = t.size();
  while (p < n && isSpace(t[p])) ++p;
  if (p >= n) {
    d.forceQuirks = true;
    builder_.doctype(d);
    return;
  }
  for (; p < n && !isSpace(t[p]); ++p) d.name += lower(t[p]);
  while (p < n && isSpace(t[p])) ++p;
  if (p >= n) {
    builder_.doctype(d);
    return;
  }
  auto quoted = [&](std::string& out) {
    while (p < n && isSpace(t[p])) ++p;
    if (p >= n || (t[p] != '"' && t[p] != '\'')) return false;
    char qc = t[p++];
    size_t e = t.find(qc, p);
    if (e == std::string_view::npos) {
      out.assign(t.substr(p));
      p = n;
      d.forceQuirks = true;  // the page's ">" ended it inside the quotes
      return true;
    }
    out.assign(t.substr(p, e - p));
    p = e + 1;
    return true;
  };
  if (startsNoCase(t, p, "public")) {
    p += 6;
    if (!(d.hasPublic = quoted(d.publicId))) {
      d.forceQuirks = true;
    } else if (!d.forceQuirks) {
      d.hasSystem = quoted(d.systemId);
    }
  } else if (startsNoCase(t, p, "system")) {
    p += 6;
    if (!(d.hasSystem = quoted(d.systemId))) d.forceQuirks = true;
  } else {
    d.forceQuirks = true;
  }
  builder_.doctype(d);
}

void Tokenizer::markupDeclaration(size_t& p) {
  const size_t n = in_.size();
  size_t q = p + 2;  // past "<!"
  if (in_.compare(q, 2, "--") == 0) {
    q += 2;
    if (q < n && in_[q] == '>') {
      p = q + 1;
    } else if (in_.compare(q, 2, "->") == 0) {
      p = q + 2;
    } else {
      p = n;
      for (size_t d = in_.find("--", q); d != std::string_view::npos; d = in_.find("--", d + 1)) {
        if (d + 2 < n && in_[d + 2] == '>') {
          p = d + 3;
          break;
        }
        if (in_.compare(d + 2, 2, "!>") == 0) {
          p = d + 4;
          break;
        }
      }
    }
    builder_.comment();
    return;
  }
  if (startsNoCase(in_, q, "doctype")) {
    size_t e = in_.find('>', q + 7);
    doctype(in_.substr(q + 7, (e == std::string_view::npos ? n : e) - q - 7));
    p = e == std::string_view::npos ? n : e + 1;
    return;
  }
  if (in_.compare(q, 7, "[CDATA[") == 0 && builder_.foreignContent()) {
    size_t e = in_.find("]]>", q + 7);
    size_t end = e == std::string_view::npos ? n : e;
    emitText(in_.substr(q + 7, end - q - 7));
    p = e == std::string_view::npos ? n : e + 3;
    return;
  }
  // A bogus comment, up to the next ">".
  size_t e = in_.find('>', q);
  p = e == std::string_view::npos ? n : e + 1;
  builder_.comment();
}

// The text of a title, textarea, style, script and the like, up to its own end tag.
void Tokenizer::specialText(size_t& p) {
  const size_t n = in_.size();
  auto endTagAt = [&](size_t lt) {
    if (in_.compare(lt, 2, "</") != 0 || !startsNoCase(in_, lt + 2, endTag_)) return false;
    size_t e = lt + 2 + endTag_.size();
    return e < n && (isSpace(in_[e]) || in_[e] == '/' || in_[e] == '>');
  };
  size_t end = n;
  if (text_ == Text::ScriptData) {
    // Script text, with the escapes of "<!--" that hide a "</script>" written inside it.
    enum { Plain, Escaped, DoubleEscaped } state = Plain;
    for (size_t q = p; q < n; ++q) {
      char c = in_[q];
      if (state == Plain) {
        if (c == '<') {
          if (endTagAt(q)) {
            end = q;
            break;
          }
          if (in_.compare(q, 4, "<!--") == 0) {
            state = Escaped;
            q += 1;  // its "--" may be the start of "-->" ("<!-->" closes again)
          }
        }
      } else if (state == Escaped) {
        if (c == '-' && in_.compare(q, 3, "-->") == 0) {
          state = Plain;
          q += 2;
        } else if (c == '<') {
          if (endTagAt(q)) {
            end = q;
            break;
          }
          if (startsNoCase(in_, q + 1, "script") && q + 7 < n &&
              (isSpace(in_[q + 7]) || in_[q + 7] == '/' || in_[q + 7] == '>')) {
            state = DoubleEscaped;
            q += 7;
          }
        }
      } else {
        if (c == '-' && in_.compare(q, 3, "-->") == 0) {
          state = Plain;
          q += 2;
        } else if (c == '<' && in_.compare(q, 2, "</") == 0 && startsNoCase(in_, q + 2, "script") && q + 8 < n &&
                   (isSpace(in_[q + 8]) || in_[q + 8] == '/' || in_[q + 8] == '>')) {
          state = Escaped;
          q += 8;
        }
      }
    }
  } else if (text_ != Text::Plaintext) {
    for (size_t q = in_.find("</", p); q != std::string_view::npos; q = in_.find("</", q + 1))
      if (endTagAt(q)) {
        end = q;
        break;
      }
  }
  std::string_view body = in_.substr(p, end - p);
  if (text_ == Text::Rcdata) {
    dataText(p, end);  // (text_ is still Rcdata here)
  } else if (!body.empty()) {
    if (body.find('\0') == std::string_view::npos) {
      emitText(body);
    } else {
      scratch_.clear();
      for (char c : body) {
        if (c == '\0')
          scratch_ += kReplacementUtf8;
        else
          scratch_ += c;
      }
      emitText(scratch_);
    }
  }
  p = end;
  text_ = Text::Data;  // the end tag is read as any other
}

void Tokenizer::run() {
  const size_t n = in_.size();
  size_t p = 0;
  size_t text = 0;  // start of the text not yet handed on
  while (p < n) {
    if (text_ != Text::Data) {
      dataText(text, p);
      specialText(p);
      text = p;
      if (p >= n) break;
    }
    const char* hit = static_cast<const char*>(std::memchr(in_.data() + p, '<', n - p));
    if (!hit) {
      p = n;
      break;
    }
    size_t lt = size_t(hit - in_.data());
    if (lt + 1 >= n) {
      p = n;
      break;
    }
    char c = in_[lt + 1];
    if (isAlpha(c) || (c == '/' && lt + 2 < n && isAlpha(in_[lt + 2]))) {
      dataText(text, lt);
      p = lt;
      tag(p);
      text = p;
    } else if (c == '!') {
      dataText(text, lt);
      p = lt;
      markupDeclaration(p);
      text = p;
    } else if (c == '?' || (c == '/' && lt + 2 < n && in_[lt + 2] != '>')) {
      // A bogus comment up to the next ">".
      dataText(text, lt);
      size_t e = in_.find('>', lt + 2);
      p = e == std::string_view::npos ? n : e + 1;
      builder_.comment();
      text = p;
    } else if (c == '/' && lt + 2 < n) {
      // "</>" is nothing at all.
      dataText(text, lt);
      p = text = lt + 3;
    } else {
      p = lt + 1;  // a "<" that opens nothing is text
    }
  }
  dataText(text, n);
  builder_.end();
}

}  // namespace platform::html
