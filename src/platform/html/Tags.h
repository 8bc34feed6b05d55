// The element names the page reader's tree construction knows by number, and the name spaces
// of elements. Any other name gets a number of its own from its spelling (see Tokenizer).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::html {

#define PELLANDOR_HTML_TAGS(X)                                                                       \
  X(a) X(address) X(annotation_xml) X(applet) X(area) X(article) X(aside) X(b) X(base) X(basefont) \
  X(bgsound) X(big) X(blockquote) X(body) X(br) X(button) X(caption) X(center) X(code) X(col)       \
  X(colgroup) X(dd) X(desc) X(details) X(dialog) X(dir) X(div) X(dl) X(dt) X(em) X(embed)           \
  X(fieldset) X(figcaption) X(figure) X(font) X(footer) X(foreignobject) X(form) X(frame)           \
  X(frameset) X(h1) X(h2) X(h3) X(h4) X(h5) X(h6) X(head) X(header) X(hgroup) X(hr) X(html) X(i)    \
  X(iframe) X(image) X(img) X(input) X(keygen) X(legend) X(li) X(link) X(listing) X(main) X(malignmark)      \
  X(marquee) X(math) X(menu) X(meta) X(mglyph) X(mi) X(mn) X(mo) X(ms) X(mtext) X(nav) X(nobr)      \
  X(noembed) X(noframes) X(noscript) X(object) X(ol) X(optgroup) X(option) X(p) X(param)            \
  X(plaintext) X(pre) X(rb) X(rp) X(rt) X(rtc) X(ruby) X(s) X(script) X(search) X(section)          \
  X(select) X(small) X(source) X(span) X(strike) X(strong) X(style) X(sub) X(summary) X(sup)        \
  X(svg) X(table) X(tbody) X(td) X(template) X(textarea) X(tfoot) X(th) X(thead) X(title) X(tr)     \
  X(track) X(tt) X(u) X(ul) X(var) X(wbr) X(xmp)

enum Tag : uint32_t {
  kNoTag = 0,
#define PELLANDOR_TAG_ENUM(n) k_##n,
  PELLANDOR_HTML_TAGS(PELLANDOR_TAG_ENUM)
#undef PELLANDOR_TAG_ENUM
  kKnownTags
};

// The spelling of a known tag ("annotation-xml" for k_annotation_xml).
std::string_view TagName(uint32_t tag);

enum class Ns : uint8_t { Html, Svg, MathMl };

// The formatting elements: those that the list of active formatting elements holds, and so
// the only ones whose every attribute matters to the tree construction.
inline bool IsFormattingTag(uint32_t t) {
  switch (t) {
    case k_a: case k_b: case k_big: case k_code: case k_em: case k_font: case k_i: case k_nobr:
    case k_s: case k_small: case k_strike: case k_strong: case k_tt: case k_u:
      return true;
    default:
      return false;
  }
}

// The attributes the tree construction reads of any other element (href of a link, type of an
// input, encoding of annotation-xml, the font attributes that end foreign content).
inline bool IsAttributeRead(std::string_view name) {
  for (std::string_view n : {"href", "xlink:href", "type", "encoding", "color", "face", "size"})
    if (name == n) return true;
  return false;
}

}  // namespace platform::html
