// The text a user sees in a rich editor, from the texts its elements give.
//
// A rich editor's element gives one object replacement character (U+FFFC)
// per embedded element (a paragraph, a list, a link); the text is in those
// elements, each of which may embed more. Flattening puts each element's
// text in the place of its character, in reading order, with a line break
// between a block (paragraph, list item) and what comes before or after it.
// A position in the tree (an offset in the top element, and where that
// offset is an embedded element, a position inside it) maps to an offset in
// the flat text.
//
// Threads: any; pure functions. Every offset is in UTF-16 units.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::atspi {

inline constexpr char16_t kEmbeddedObject = u'\uFFFC';

struct TextTree {
  std::u16string text;
  bool block = false;
  // The element of each U+FFFC of text, in order; a character without one
  // (not read, or not given) stands for nothing.
  std::vector<TextTree> embedded;
};

namespace rich_detail {

struct Output {
  std::u16string text;
  bool breakDue = false;     // a block ended, or begins, here
  bool atLineStart = false;  // the last unit is a break put between blocks
  std::optional<std::int64_t> mapped;
};

inline void breakIfDue(Output& out) {
  if (!out.breakDue) return;
  out.text += u'\n';
  out.breakDue = false;
  out.atLineStart = true;
}

inline void startContent(Output& out) {
  breakIfDue(out);
  out.atLineStart = false;
}

// Appends node's flat text; where path leads into node, notes the offset.
// path is empty when the position lies elsewhere.
inline void flattenInto(const TextTree& node, std::span<const std::int64_t> path, Output& out) {
  // A block starts a line of its own, even an empty block.
  if (node.block) {
    if (!out.text.empty() && !out.atLineStart) out.breakDue = true;
    breakIfDue(out);
  }
  const auto length = static_cast<std::int64_t>(node.text.size());
  std::size_t object = 0;
  for (std::int64_t index = 0; index <= length; ++index) {
    const bool here = !path.empty() && path.front() == index;
    if (index == length) {
      // The end comes before a break that follows the element.
      if (here) out.mapped = static_cast<std::int64_t>(out.text.size());
      break;
    }
    const char16_t unit = node.text[static_cast<std::size_t>(index)];
    if (unit != kEmbeddedObject) {
      startContent(out);
      if (here) out.mapped = static_cast<std::int64_t>(out.text.size());
      out.text += unit;
      continue;
    }
    const TextTree* child = object < node.embedded.size() ? &node.embedded[object] : nullptr;
    ++object;
    if (child == nullptr) {
      if (here) {
        startContent(out);
        out.mapped = static_cast<std::int64_t>(out.text.size());
      }
      continue;
    }
    // A position on the element's own character is its start.
    static constexpr std::int64_t kStart[] = {0};
    std::span<const std::int64_t> inside;
    if (here) inside = path.size() == 1 ? std::span<const std::int64_t>(kStart) : path.subspan(1);
    flattenInto(*child, inside, out);
  }
  if (node.block) out.breakDue = true;
}

}  // namespace rich_detail

inline std::u16string flatten(const TextTree& tree) {
  rich_detail::Output out;
  rich_detail::flattenInto(tree, {}, out);
  return std::move(out.text);
}

// The flat offset of a position: path[0] is an offset in tree's text; where
// that offset is an embedded element's character and more follows, path[1] is
// an offset in that element, and so on. Offsets outside a text are clamped.
inline std::int64_t flatOffset(const TextTree& tree, std::vector<std::int64_t> path) {
  if (path.empty()) return 0;
  const TextTree* node = &tree;
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    const auto length = static_cast<std::int64_t>(node->text.size());
    path[depth] = std::max<std::int64_t>(0, std::min(path[depth], length));
    if (path[depth] == length ||
        node->text[static_cast<std::size_t>(path[depth])] != kEmbeddedObject) {
      path.resize(depth + 1);
      break;
    }
    std::size_t object = 0;
    for (std::int64_t index = 0; index < path[depth]; ++index) {
      if (node->text[static_cast<std::size_t>(index)] == kEmbeddedObject) ++object;
    }
    if (object >= node->embedded.size()) {
      path.resize(depth + 1);
      break;
    }
    node = &node->embedded[object];
  }
  rich_detail::Output out;
  rich_detail::flattenInto(tree, path, out);
  return out.mapped.value_or(static_cast<std::int64_t>(out.text.size()));
}

}  // namespace platform::atspi
