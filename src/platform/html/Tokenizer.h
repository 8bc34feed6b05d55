// The page reader's tokenizer: the page text cut into start tags, end tags, text, comments
// and a document type, as a browser cuts it (character references decoded, script and style
// content read as text, and so on). It hands each token to the tree construction at once; the
// tree construction tells it which kind of text follows a start tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Tags.h"

namespace platform::html {

class TreeBuilder;

// An attribute: where its name stands in its tag's `chars`. Its value follows the name there
// and ends where the next attribute's name begins (the last one's at the end of `chars`).
struct Attribute {
  uint32_t name = 0, nameLength = 0;
};

struct TagToken {
  uint32_t tag = kNoTag;  // a Tag below kKnownTags, else a number made from the name
  std::string name;       // lower case
  bool end = false;
  bool selfClosing = false;
  std::string chars;                  // the attributes' names and values, end to end
  std::vector<Attribute> attributes;  // the first `count` are this tag's, names unique
  size_t count = 0;

  std::string_view nameOf(size_t i) const { return std::string_view(chars).substr(attributes[i].name, attributes[i].nameLength); }
  std::string_view valueOf(size_t i) const {
    const size_t value = attributes[i].name + attributes[i].nameLength;
    const size_t end = i + 1 < count ? attributes[i + 1].name : chars.size();
    return std::string_view(chars).substr(value, end - value);
  }
  std::optional<std::string_view> attribute(std::string_view n) const {
    for (size_t i = 0; i < count; ++i)
      if (nameOf(i) == n) return valueOf(i);
    return std::nullopt;
  }
  void add(std::string_view n, std::string_view v) {
    if (count == attributes.size()) attributes.emplace_back();
    Attribute& a = attributes[count++];
    a.name = uint32_t(chars.size());
    a.nameLength = uint32_t(n.size());
    chars += n;
    chars += v;
  }
};

struct DoctypeToken {
  std::string name;
  bool hasPublic = false, hasSystem = false, forceQuirks = false;
  std::string publicId, systemId;
};

class Tokenizer {
 public:
  enum class Text : uint8_t { Data, Rcdata, Rawtext, ScriptData, Plaintext };

  Tokenizer(std::string_view page, TreeBuilder& builder) : in_(page), builder_(builder) {}
  void run();
  // The kind of text from here on, and the start tag that ends it (its lower-case name).
  void switchTo(Text text, std::string_view endTag = {});

  // The characters a reference stands for, appended to out (UTF-8); `at` points just past the
  // "&" and moves past what the reference took. False when the text there is no reference.
  bool reference(size_t& at, bool inAttribute, std::string& out) const;

 private:
  void tag(size_t& p);
  void markupDeclaration(size_t& p);
  void doctype(std::string_view text);
  void specialText(size_t& p);
  void emitText(std::string_view s);
  void dataText(size_t from, size_t to);
  void attributeValue(std::string& out, std::string_view raw);
  void newAttribute();
  void endAttributeName();
  uint32_t tagNumber(std::string_view name) const;

  std::string_view in_;
  TreeBuilder& builder_;
  Text text_ = Text::Data;
  std::string endTag_;
  TagToken token_;
  DoctypeToken doctype_;
  std::string scratch_;
  // Attribute names already in the tag being read, found by hash once a tag has many.
  std::vector<uint32_t> seen_;
  bool dropped_ = false;  // the attribute being read repeats an earlier name
  bool keepAll_ = false;  // the tag being read keeps every attribute (a formatting element's)
};

}  // namespace platform::html
