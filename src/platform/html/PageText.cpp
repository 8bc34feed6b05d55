/*
 * Turns the raw bytes of a page into UTF-8 and holds the text rules applied to the result
 * afterwards. DecodePage settles the character set and hands the bytes to one of the decoders; a
 * page that is already UTF-8 is passed on as a view, while the others build a new string.
 * MetaCharset is a small scanner of its own that works on undecoded bytes, so it relies on tag and
 * attribute names being spelled in ASCII. TextBuffer::append and FoldCase work on decoded text and
 * take its sequences to be whole. Nothing here keeps state between calls except a TextBuffer,
 * which remembers a pending blank.
 */
#include "platform/html/PageText.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace platform::html {

namespace {

// windows-1252 for the bytes 0x80 to 0x9F; the five bytes it leaves undefined keep their C1 code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
size_t utf8SequenceAt(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return (unsigned char)s[k]; };
  // Needs i < s.size(). The bytes 80 to C1 and F5 to FF fall through to 0: they are continuation
  // bytes, leads of overlong forms, or leads past U+10FFFF.
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = s.size() - i;
  auto cont = [&](size_t k) { return (b(i + k) & 0xC0) == 0x80; };
  // The length test comes first in each branch, so a sequence cut off by the end of the text is
  // rejected before a byte past it is read.
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Steps over one byte for each failure and tries again at the next, so good text after a broken
// sequence is kept: E2 82 41 gives two U+FFFD and then "A".
std::string decodeUtf8Lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t n = utf8SequenceAt(s, i);
    if (n == 0) {
      AppendUtf8(out, kReplacement);
      ++i;
    } else {
      out.append(s.data() + i, n);
      i += n;
    }
  }
  return out;
}

// Expects the byte-order mark to be removed already. Surrogates are joined or replaced here
// because AppendUtf8 would encode a lone one as invalid UTF-8.
std::string decodeUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size());
  // Reads two bytes, so i + 1 must lie within s; both callers test that first.
  auto unit = [&](size_t i) -> char16_t {
    unsigned char a = s[i], b = s[i + 1];
    return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  };
  size_t i = 0;
  while (i + 1 < s.size()) {
    char16_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The second unit is only looked at here. If it is no low surrogate, i stays on it and the
      // next round decodes it as a character of its own.
      if (i + 1 < s.size()) {
        char16_t v = unit(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          i += 2;
          // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
          // U+1F600.
          AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < s.size()) AppendUtf8(out, kReplacement);  // an odd last byte
  return out;
}

// No byte can fail here. From 0xA0 up, windows-1252 agrees with the first 256 Unicode code points,
// so the byte is the character; only 0x80 to 0x9F need the table.
std::string decodeCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (unsigned char c : s) {
    if (c < 0x80)
      out += char(c);
    else if (c < 0xA0)
      AppendUtf8(out, Windows1252High(c));
    else
      AppendUtf8(out, c);
  }
  return out;
}

// Any other character set the system's converter knows; nullopt when it knows none by that name.
std::optional<std::string> decodeWithIconv(std::string_view s, const std::string& name) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  // iconv_open reports failure as (iconv_t)-1, not as null. The caller then goes on as if the page
  // had named no set.
  if (cd == (iconv_t)-1) return std::nullopt;
  std::string out;
  // Only a first guess at the size: the loop doubles it on E2BIG. The extra 16 bytes keep it above
  // zero, so doubling always makes room.
  out.resize(s.size() * 2 + 16);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  size_t used = 0;
  while (inLeft > 0) {
    char* o = out.data() + used;
    size_t oLeft = out.size() - used;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Taken before any resize, since o points into the buffer that a resize may move. iconv has
    // also moved in and inLeft past what it converted, so the next call resumes there.
    used = size_t(o - out.data());
    if (r != (size_t)-1) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (errno == EILSEQ || errno == EINVAL) {
      std::string rep;
      AppendUtf8(rep, kReplacement);
      if (out.size() - used < rep.size()) out.resize(out.size() * 2);
      std::memcpy(out.data() + used, rep.data(), rep.size());
      used += rep.size();
      ++in;
      --inLeft;
    } else {
      break;
    }
  }
  iconv_close(cd);
  // Cuts off the unused tail of the buffer, which would otherwise reach the text as NUL
  // characters.
  out.resize(used);
  // What the converter gives is checked like any other text before it goes on.
  if (!IsValidUtf8(out)) out = decodeUtf8Lossy(out);
  return out;
}

// Changes ASCII letters only and ignores the locale, so bytes from 0x80 up pass through untouched
// whatever set the page is in.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Only s is folded, so word must be given in lower case. An at past the end gives false, which
// lets callers probe without checking bounds.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view word) {
  if (at > s.size() || s.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (lowerAscii(s[at + k]) != word[k]) return false;
  return true;
}

std::string lowerTrim(std::string_view s) {
  std::string t = TrimAsciiSpace(s);
  for (char& c : t) c = lowerAscii(c);
  return t;
}

// The charset given in a Content-Type value: "text/html; charset=windows-1252".
std::string charsetOfContent(std::string_view content) {
  // An occurrence of "charset" without "=" after it is passed over and the search goes on. In
  // "text/html; charset=windows-1252" the word is found at 11, "=" at 18, and the value runs from
  // 19 to the end.
  for (size_t i = 0; i + 7 <= content.size(); ++i) {
    if (!startsWithNoCase(content, i, "charset")) continue;
    size_t p = i + 7;
    while (p < content.size() && isAsciiSpace(content[p])) ++p;
    if (p >= content.size() || content[p] != '=') continue;
    ++p;
    while (p < content.size() && isAsciiSpace(content[p])) ++p;
    if (p < content.size() && (content[p] == '"' || content[p] == '\'')) {
      char q = content[p++];
      size_t e = content.find(q, p);
      // A quote that is never closed takes the rest of the content as the value.
      return lowerTrim(content.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p));
    }
    size_t e = p;
    while (e < content.size() && !isAsciiSpace(content[e]) && content[e] != ';') ++e;
    return lowerTrim(content.substr(p, e - p));
  }
  return {};
}

// Other means that the label is on neither list; whether it can be used is left to the system
// converter.
enum class Charset { Utf8, Windows1252, Other };

// Expects a label that is already trimmed and lower-cased, as MetaCharset returns it.
Charset classify(const std::string& label) {
  static const char* const kUtf8[] = {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8",
                                      "unicode20utf8", "x-unicode20utf8"};
  // Sets whose bytes could not have spelled the meta element itself: the page is not in them.
  static const char* const kWide[] = {"utf-16", "utf16", "utf-32", "utf32", "ucs-2", "ucs2",
                                      "ucs-4", "ucs4", "unicode", "iso-10646", "csunicode", "utf-7",
                                      "utf7"};
  static const char* const k1252[] = {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1",
                                      "iso8859-1", "iso_8859-1", "iso88591", "iso_8859-1:1987",
                                      "latin1", "l1", "us-ascii", "ascii", "ansi_x3.4-1968",
                                      "iso-ir-100", "cp819", "ibm819", "csisolatin1", "iso-ir-6",
                                      "csascii", "us", "ibm367", "cp367"};
  for (const char* l : kUtf8)
    if (label == l) return Charset::Utf8;
  // Compared by prefix, unlike the other two lists, so that variants such as "utf-16le" and
  // "utf-32be" are caught as well.
  for (const char* l : kWide)
    if (label.rfind(l, 0) == 0) return Charset::Utf8;
  for (const char* l : k1252)
    if (label == l) return Charset::Windows1252;
  return Charset::Other;
}

// A label handed to the system converter: a plain name, nothing that could name a path.
bool isPlainLabel(const std::string& label) {
  // iconv_open may read more than a name from its argument: with glibc, a "//" suffix asks for
  // options such as transliteration. The characters let through below leave out the slash.
  if (label.empty() || label.size() > 40) return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
          c == ':'))
      return false;
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      // The mask picks the top bit of each of the eight bytes, so a nonzero result means that at
      // least one is not ASCII. The code below then checks one sequence, after which the fast loop
      // is tried again.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    size_t len = utf8SequenceAt(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string MetaCharset(std::string_view b) {
  // Only the start of the page: the head, at most its first 64 KiB.
  const size_t limit = std::min(b.size(), size_t(64 * 1024));
  size_t i = 0;
  // The limit applies to where a "<" stands; a meta element that starts before it is still read to
  // its end.
  while (i < limit) {
    size_t lt = b.find('<', i);
    if (lt == std::string_view::npos || lt >= limit) break;
    if (b.compare(lt, 4, "<!--") == 0) {
      size_t e = b.find("-->", lt + 4);
      // A comment that never closes hides the rest of the page, so no later meta counts.
      if (e == std::string_view::npos) break;
      i = e + 3;
      continue;
    }
    // Makes sure the tag name ends there, so that "<metadata" is not taken for a meta element.
    // Both names tested have four letters, hence lt + 5 for each.
    auto tagEnds = [&](size_t p) { return p >= b.size() || isAsciiSpace(b[p]) || b[p] == '/' || b[p] == '>'; };
    if (startsWithNoCase(b, lt + 1, "body") && tagEnds(lt + 5)) break;
    if (!(startsWithNoCase(b, lt + 1, "meta") && tagEnds(lt + 5))) {
      i = lt + 1;
      continue;
    }
    // The attributes of the meta element.
    size_t p = lt + 5;
    std::string charset, content;
    bool contentType = false;
    // Every round moves p on: it takes at least one character of a name, or, at a stray "=", an
    // empty name together with its value.
    while (p < b.size()) {
      while (p < b.size() && (isAsciiSpace(b[p]) || b[p] == '/')) ++p;
      if (p >= b.size() || b[p] == '>') break;
      size_t ns = p;
      while (p < b.size() && !isAsciiSpace(b[p]) && b[p] != '=' && b[p] != '>' && b[p] != '/') ++p;
      std::string name = lowerTrim(b.substr(ns, p - ns));
      while (p < b.size() && isAsciiSpace(b[p])) ++p;
      std::string_view value;
      if (p < b.size() && b[p] == '=') {
        ++p;
        while (p < b.size() && isAsciiSpace(b[p])) ++p;
        if (p < b.size() && (b[p] == '"' || b[p] == '\'')) {
          char q = b[p++];
          size_t e = b.find(q, p);
          // An unclosed quote runs to the end of the page. p then becomes b.size() + 1, which the
          // tests on p allow for and which also ends the outer loop.
          if (e == std::string_view::npos) e = b.size();
          value = b.substr(p, e - p);
          p = e + 1;
        } else {
          size_t vs = p;
          while (p < b.size() && !isAsciiSpace(b[p]) && b[p] != '>') ++p;
          value = b.substr(vs, p - vs);
        }
      }
      // The first charset and the first content win over repeated ones. Nothing is decided until
      // the tag has been read, so http-equiv may stand before or after content.
      if (name == "charset" && charset.empty()) charset = lowerTrim(value);
      if (name == "http-equiv" && lowerTrim(value) == "content-type") contentType = true;
      if (name == "content" && content.empty()) content = std::string(value);
    }
    if (!charset.empty()) return charset;
    if (contentType) {
      std::string c = charsetOfContent(content);
      if (!c.empty()) return c;
    }
    // This meta named no set, for example a viewport one, so the scan goes on behind it.
    i = p;
  }
  return {};
}

DecodedPage DecodePage(std::string_view bytes) {
  DecodedPage page;
  // The view is set only after the string has reached its place in owned; a view of s would dangle
  // once the lambda returns.
  auto take = [&](std::string s, const char* name) {
    page.owned = std::move(s);
    page.text = page.owned;
    page.encoding = name;
  };
  auto asUtf8 = [&](std::string_view s) {
    page.encoding = "utf-8";
    if (IsValidUtf8(s)) {
      // No copy is made here, so the caller's bytes must outlive the page. The same holds for
      // valid UTF-8 found without a label, further down.
      page.text = s;
    } else {
      page.owned = decodeUtf8Lossy(s);
      page.text = page.owned;
    }
  };

  // The marks come before any meta charset and are cut off, so they never show up as a character
  // of the text.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    asUtf8(bytes.substr(3));
    return page;
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
    take(decodeUtf16(bytes.substr(2), true), "utf-16be");
    return page;
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    take(decodeUtf16(bytes.substr(2), false), "utf-16le");
    return page;
  }

  std::string label = MetaCharset(bytes);
  if (!label.empty()) {
    switch (classify(label)) {
      case Charset::Utf8:
        asUtf8(bytes);
        return page;
      case Charset::Windows1252:
        take(decodeCp1252(bytes), "windows-1252");
        return page;
      case Charset::Other:
        if (isPlainLabel(label)) {
          if (auto text = decodeWithIconv(bytes, label)) {
            take(std::move(*text), label.c_str());
            return page;
          }
        }
        break;  // a set nobody knows: read as a page without a meta charset
    }
  }
  // Without a usable label the bytes decide: 63 61 66 E9 is not valid UTF-8 and so reads as "café"
  // in windows-1252. Under a meta naming UTF-8, the same E9 would have become U+FFFD.
  if (IsValidUtf8(bytes)) {
    page.text = bytes;
    page.encoding = "utf-8";
  } else {
    take(decodeCp1252(bytes), "windows-1252");
  }
  return page;
}

// Blanks are only noted in pending_ and written by put() before the next visible text, so runs
// collapse and none is left at the end. The flag outlasts the call: "a " followed by "b" gives "a
// b", while "a" followed by "b" gives "ab".
void TextBuffer::append(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      if (c <= ' ') {
        // White space; other control characters show as nothing.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') pending_ = true;
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < n && p[j] < 0x80 && p[j] > ' ') ++j;
      put(s.data() + i, j - i);
      i = j;
      continue;
    }
    // The length is read from the lead byte alone, without checking the bytes after it, so the
    // input must be valid UTF-8 with no character split between two calls.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len > n - i) len = n - i;
    // Stays 0 for four-byte sequences, which are copied as they are: every space and C1 code
    // tested below is shorter.
    char32_t cp = 0;
    if (len == 2)
      cp = char32_t(c & 0x1F) << 6 | (p[i + 1] & 0x3F);
    else if (len == 3)
      cp = char32_t(c & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
    bool space = cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                 cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
    if (space) {
      pending_ = true;
    } else if (cp >= 0x80 && cp <= 0x9F && kCp1252High[cp - 0x80] != cp) {
      std::string m;
      AppendUtf8(m, kCp1252High[cp - 0x80]);
      put(m.data(), m.size());
    } else {
      put(s.data() + i, len);
    }
    i += len;
  }
}

std::string NormalizeSpace(std::string_view utf8) {
  TextBuffer b;
  b.append(utf8);
  return b.take();
}

// Strips the vertical tab too, which isAsciiSpace does not count. No-break spaces stay, unlike in
// NormalizeSpace.
std::string TrimAsciiSpace(std::string_view s) {
  size_t a = 0, e = s.size();
  while (a < e && (isAsciiSpace(s[a]) || s[a] == '\v')) ++a;
  while (e > a && (isAsciiSpace(s[e - 1]) || s[e - 1] == '\v')) --e;
  return std::string(s.substr(a, e - a));
}

std::string FoldCase(std::string_view utf8) {
  std::string out(utf8);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = out[i];
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = out[i + 1];
      // In UTF-8, U+00C0 to U+00DE are C3 80 to C3 9E and their lower-case forms lie 0x20 higher:
      // É, C3 89, becomes C3 A9. The length never changes, so folding in place works.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);  // À..Þ, not ×
      ++i;
    }
  }
  return out;
}

// Does not check c: surrogates and values past U+10FFFF must be kept out by the caller. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// There is no range check: a byte outside 0x80 to 0x9F would index past the table. 0x96 reads
// entry 22, U+2013, the en dash.
char32_t Windows1252High(unsigned char b) { return kCp1252High[b - 0x80]; }

}  // namespace platform::html
