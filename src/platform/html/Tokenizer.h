// The page reader's tokenizer: the page text cut into start tags, end tags, text, comments
// and a document type, as a browser cuts it (character references decoded, script and style
// content read as text, and so on). It hands each token to the tree construction at once; the
// tree construction tells it which kind of text follows a start tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Tags.h"

namespace platform::html {

class TreeBuilder;

struct Attribute {
  std::string name, value;
};

struct TagToken {
  uint32_t tag = kNoTag;  // a Tag below kKnownTags, else a number made from the name
  std::string name;       // lower case
  bool end = false;
  bool selfClosing = false;
  std::vector<Attribute> attributes;  // the first `count` are this tag's, names unique
  size_t count = 0;

  const std::string* attribute(std::string_view n) const {
    for (size_t i = 0; i < count; ++i)
      if (attributes[i].name == n) return &attributes[i].value;
    return nullptr;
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
};

}  // namespace platform::html
