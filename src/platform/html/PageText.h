// The page reader's text handling: turning a page's bytes into UTF-8, and the white-space and
// letter-case rules of its cell texts and names.
#pragma once

#include <string>
#include <string_view>

namespace platform::html {

struct DecodedPage {
  std::string owned;      // the converted text when the bytes could not be used as they are
  std::string_view text;  // the page as UTF-8, without a byte-order mark
  std::string encoding;   // "utf-8", "utf-16le", "utf-16be", "windows-1252" or the meta name
};

// The page's character set is, in this order: its byte-order mark; the charset of a meta
// element near its start (charset="..." or http-equiv Content-Type); UTF-8 when the bytes are
// valid UTF-8; windows-1252 otherwise. Labels of ISO-8859-1 and ASCII read as windows-1252,
// as browsers read them; a meta that names UTF-16 (impossible in a page it can be read from)
// counts as UTF-8. Sequences that are invalid in the chosen set become U+FFFD. Whatever the
// set, the result is valid UTF-8. `text` points into `owned` or into `bytes`.
DecodedPage DecodePage(std::string_view bytes);

// The charset named by the first meta element of the page's head, lower-cased; empty when
// there is none.
std::string MetaCharset(std::string_view bytes);

bool IsValidUtf8(std::string_view s);

// Appends the character c to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The character windows-1252 gives the byte b, from 0x80 to 0x9F (the five it leaves out
// stand for themselves); pages also write these as references (&#150;).
char32_t Windows1252High(unsigned char b);

// Collects text the way a cell shows it: every run of white space (ASCII white space, no-break
// space and the other Unicode spaces) and every boundary is one blank, none at either end;
// other control characters are dropped.
// Characters U+0080 to U+009F, which pages write as &#150; and the like meaning windows-1252,
// become the characters windows-1252 gives them.
class TextBuffer {
 public:
  void append(std::string_view utf8);
  void boundary() { pending_ = true; }  // a br, or the start or end of a block element
  void clear() {
    text_.clear();
    pending_ = false;
  }
  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }
  std::string take() {
    std::string t = std::move(text_);
    clear();
    return t;
  }

 private:
  void put(const char* p, size_t n) {
    if (pending_) {
      if (!text_.empty()) text_ += ' ';
      pending_ = false;
    }
    text_.append(p, n);
  }
  std::string text_;
  bool pending_ = false;
};

// Cell-text rules applied to a whole text at once (for names and attribute values).
std::string NormalizeSpace(std::string_view utf8);
std::string TrimAsciiSpace(std::string_view s);
// The key under which names are compared: ASCII and Latin-1 letters lower-cased.
std::string FoldCase(std::string_view utf8);

}  // namespace platform::html
