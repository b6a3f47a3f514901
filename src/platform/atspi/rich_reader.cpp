// A rich editor's elements are read level by level: the roles and texts of
// one level in a batch each, then the children of those that embed more.
// Only the top element's children near the selection are read, more in each
// round until the text read reaches well past what a snapshot keeps on
// either side; the rest of a long document stands for nothing.
//
// Threads: the backend thread only.
#include "platform/atspi/rich_reader.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/atspi/block_rounds.h"
#include "platform/atspi/bus_calls.h"
#include "platform/atspi/rich_text.h"
#include "platform/text_encoding.h"

namespace platform::atspi {

namespace {

// Flat text read on either side of the selection, when the document has it:
// more than any snapshot or watch keeps.
constexpr std::size_t kUnitsAround = 2000;
// Levels of embedding read below the top element, and elements read in each.
constexpr int kDepth = 4;
constexpr std::size_t kEmbeddedLimit = 256;

bool isInline(AtspiRole role) {
  return role == ATSPI_ROLE_LINK || role == ATSPI_ROLE_IMAGE || role == ATSPI_ROLE_STATIC ||
         role == ATSPI_ROLE_LABEL;
}

bool embeds(const std::u16string& text) {
  return text.find(kEmbeddedObject) != std::u16string::npos;
}

// Toolkits that embed elements count code points.
std::int64_t toUnits(const std::u16string& text, std::int64_t codePoints) {
  std::int64_t units = 0;
  for (std::int64_t point = 0; point < codePoints && units < static_cast<std::int64_t>(text.size());
       ++point) {
    const char16_t unit = text[static_cast<std::size_t>(units)];
    units += (unit >= 0xD800 && unit < 0xDC00) ? 2 : 1;
  }
  return std::min<std::int64_t>(units, static_cast<std::int64_t>(text.size()));
}

// The index of the embedded element whose character is at offset.
std::size_t objectIndex(const std::u16string& text, std::int64_t offset) {
  return static_cast<std::size_t>(std::count(
      text.begin(),
      text.begin() + std::min<std::int64_t>(offset, static_cast<std::int64_t>(text.size())),
      kEmbeddedObject));
}

class Reader {
 public:
  Reader(AtspiAccessible* application, Clock::time_point deadline)
      : application_(application), deadline_(deadline) {}

  // Reads the roles and texts of elements into their trees, and what they
  // embed, level by level.
  void read(std::vector<std::pair<TextTree*, Address>> level) {
    for (int depth = 0; depth <= kDepth && !level.empty(); ++depth) {
      std::vector<Address> addresses;
      for (const auto& item : level) addresses.push_back(item.second);
      const std::vector<std::optional<AtspiRole>> roles =
          rolesOf(application_, addresses, deadline_);
      // A password field's text is never asked for, nor one whose role is
      // unknown.
      std::vector<Address> readable;
      std::vector<std::size_t> readableIndex;
      for (std::size_t index = 0; index < level.size(); ++index) {
        if (!roles[index] || *roles[index] == ATSPI_ROLE_PASSWORD_TEXT) continue;
        readable.push_back(addresses[index]);
        readableIndex.push_back(index);
      }
      const std::vector<std::optional<std::string>> readTexts =
          textsOf(application_, readable, deadline_);
      std::vector<std::optional<std::string>> texts(level.size());
      for (std::size_t index = 0; index < readTexts.size(); ++index) {
        texts[readableIndex[index]] = readTexts[index];
      }
      std::vector<std::pair<TextTree*, Address>> embedding;
      for (std::size_t index = 0; index < level.size(); ++index) {
        TextTree& tree = *level[index].first;
        tree.block = !roles[index] || !isInline(*roles[index]);
        if (texts[index]) tree.text = utf8ToUtf16(sanitizeUtf8(*texts[index]));
        addressOf_[&tree] = level[index].second;
        if (embeds(tree.text) && depth < kDepth) embedding.push_back(level[index]);
      }
      std::vector<Address> parents;
      for (const auto& item : embedding) parents.push_back(item.second);
      const std::vector<std::optional<std::vector<Address>>> children =
          childListsOf(application_, parents, deadline_);
      // Where an element has as many children as embedded characters, they
      // are its embedded elements in order; where not (Chromium exposes runs
      // of text as children too), its links tell.
      std::vector<std::pair<TextTree*, Address>> next;
      std::vector<std::pair<Address, std::int32_t>> links;
      std::vector<TextTree*> linked;
      for (std::size_t index = 0; index < embedding.size(); ++index) {
        TextTree& tree = *embedding[index].first;
        const std::size_t objects = std::min(
            objectIndex(tree.text, static_cast<std::int64_t>(tree.text.size())), kEmbeddedLimit);
        tree.embedded.resize(objects);
        if (children[index] && children[index]->size() == objects) {
          for (std::size_t child = 0; child < objects; ++child) {
            next.emplace_back(&tree.embedded[child], (*children[index])[child]);
          }
          continue;
        }
        for (std::size_t link = 0; link < objects; ++link) {
          links.emplace_back(embedding[index].second, static_cast<std::int32_t>(link));
          linked.push_back(&tree.embedded[link]);
        }
      }
      if (!links.empty()) {
        const std::vector<std::optional<Address>> objects =
            embeddedAt(application_, links, deadline_);
        for (std::size_t index = 0; index < objects.size(); ++index) {
          if (objects[index]) next.emplace_back(linked[index], *objects[index]);
        }
      }
      level = std::move(next);
    }
  }

  // The top element's embedded elements, in order: its children, or, where
  // its children are not they, what its links name, asked for only for the
  // elements read.
  struct Embedded {
    std::vector<std::optional<Address>> known;
    std::optional<Address> linkOwner;
  };

  // Reads the children of the top element around [first, last], more in
  // each round while the text read falls short of kUnitsAround on a side.
  void readAround(TextTree& top, Embedded& children, std::size_t first, std::size_t last) {
    top.embedded.resize(std::min(
        children.known.size(), objectIndex(top.text, static_cast<std::int64_t>(top.text.size()))));
    BlockRounds rounds(top.embedded.size(), first, last, kUnitsAround);
    BlockSpan done{rounds.first(), rounds.first()};
    for (std::optional<BlockSpan> span = rounds.next(0, 0); span;
         span = rounds.next(unitsIn(top, span->from, rounds.first()),
                            unitsIn(top, rounds.last() + 1, span->to))) {
      std::vector<std::size_t> added;
      for (std::size_t index = span->from; index < span->to; ++index) {
        if (index < done.from || index >= done.to) added.push_back(index);
      }
      resolve(children, added);
      std::vector<std::pair<TextTree*, Address>> level;
      for (const std::size_t index : added) {
        if (children.known[index]) level.emplace_back(&top.embedded[index], *children.known[index]);
      }
      read(std::move(level));
      done = *span;
      if (Clock::now() >= deadline_) break;
    }
  }

  // Where a position in tree leads: offset (UTF-16) in tree, then, while it
  // falls on an embedded element that was read, the element's own caret
  // (which: the caret, the selection's start or its end) converted likewise.
  enum class Bound { caret, start, end };
  std::vector<std::int64_t> pathFrom(const TextTree& tree, std::int64_t offset, Bound bound) {
    std::vector<std::int64_t> path{offset};
    const TextTree* node = &tree;
    for (int depth = 0; depth <= kDepth; ++depth) {
      // A selection that ends inside an element ends after its character.
      const std::int64_t at = bound == Bound::end ? path.back() - 1 : path.back();
      if (at < 0 || at >= static_cast<std::int64_t>(node->text.size()) ||
          node->text[static_cast<std::size_t>(at)] != kEmbeddedObject) {
        break;
      }
      const std::size_t object = objectIndex(node->text, at);
      if (object >= node->embedded.size()) break;
      const TextTree& child = node->embedded[object];
      const auto address = addressOf_.find(&child);
      if (address == addressOf_.end()) break;
      const std::optional<std::int64_t> inside = boundOf(child, address->second, bound);
      if (!inside) break;
      path.back() = at;
      path.push_back(*inside);
      node = &child;
    }
    return path;
  }

  std::optional<std::int64_t> boundOf(const TextTree& tree, const Address& address, Bound bound) {
    if (bound == Bound::caret) {
      const std::optional<std::int32_t> caret =
          caretsOf(application_, {address}, deadline_).front();
      if (!caret || *caret < 0) return std::nullopt;
      return toUnits(tree.text, *caret);
    }
    const auto selection = selectionsOf(application_, {address}, deadline_).front();
    if (!selection || selection->first == selection->second) return std::nullopt;
    const std::int32_t offset = bound == Bound::start
                                    ? std::min(selection->first, selection->second)
                                    : std::max(selection->first, selection->second);
    return toUnits(tree.text, offset);
  }

 private:
  // Asks the links of the elements at indices that are not known yet.
  void resolve(Embedded& children, const std::vector<std::size_t>& indices) {
    if (!children.linkOwner) return;
    std::vector<std::pair<Address, std::int32_t>> links;
    std::vector<std::size_t> asked;
    for (const std::size_t index : indices) {
      if (children.known[index]) continue;
      links.emplace_back(*children.linkOwner, static_cast<std::int32_t>(index));
      asked.push_back(index);
    }
    if (links.empty()) return;
    std::vector<std::optional<Address>> found = embeddedAt(application_, links, deadline_);
    for (std::size_t index = 0; index < asked.size(); ++index) {
      children.known[asked[index]] = std::move(found[index]);
    }
  }

  std::size_t unitsIn(const TextTree& top, std::size_t from, std::size_t to) const {
    std::size_t units = 0;
    for (std::size_t index = from; index < to && index < top.embedded.size(); ++index) {
      units += flatten(top.embedded[index]).size() + 1;
    }
    return units;
  }

  AtspiAccessible* application_;
  Clock::time_point deadline_;
  std::map<const TextTree*, Address> addressOf_;
};

// The element's first selection and caret: those read with its text, else
// asked.
std::optional<std::pair<std::int32_t, std::int32_t>> selectionOf(
    AtspiAccessible* element, const std::optional<OwnBounds>& bounds, Clock::time_point deadline) {
  if (bounds) return bounds->selection;
  return selectionsOf(element, {addressOf(element)}, deadline).front();
}

std::optional<std::int32_t> caretOf(AtspiAccessible* element,
                                    const std::optional<OwnBounds>& bounds,
                                    Clock::time_point deadline) {
  if (bounds && bounds->caret) return bounds->caret;
  return caretsOf(element, {addressOf(element)}, deadline).front();
}

RichText result(const TextTree& top, const std::vector<std::int64_t>& start,
                const std::vector<std::int64_t>& end) {
  const std::u16string flat = flatten(top);
  const std::int64_t from = flatOffset(top, start);
  const std::int64_t to = std::max(from, flatOffset(top, end));
  return RichText{utf16ToUtf8(flat), AxRange{from, to - from}};
}

// LibreOffice: the paragraph is one of its document's children, which are
// joined as the blocks of one text.
std::optional<RichText> readParagraphs(AtspiAccessible* paragraph, const std::string& ownText,
                                       const std::optional<OwnBounds>& bounds,
                                       Clock::time_point deadline) {
  if (!armCalls(deadline)) return std::nullopt;
  CallError parentError;
  const AccessibleRef document = adopt(atspi_accessible_get_parent(paragraph, parentError.out()));
  if (parentError || !document || !armCalls(deadline)) return std::nullopt;
  CallError roleError;
  const AtspiRole documentRole = atspi_accessible_get_role(document.get(), roleError.out());
  if (roleError || documentRole != ATSPI_ROLE_DOCUMENT_TEXT) return std::nullopt;
  const Address self = addressOf(paragraph);
  const std::optional<std::vector<Address>> siblings =
      childListsOf(paragraph, {addressOf(document.get())}, deadline).front();
  if (!siblings) return std::nullopt;
  const auto found = std::find(siblings->begin(), siblings->end(), self);
  if (found == siblings->end()) return std::nullopt;
  const auto index = static_cast<std::int64_t>(found - siblings->begin());

  Reader reader(paragraph, deadline);
  TextTree top{std::u16string(siblings->size(), kEmbeddedObject), false, {}};
  Reader::Embedded children{{siblings->begin(), siblings->end()}, std::nullopt};
  reader.readAround(top, children, static_cast<std::size_t>(index),
                    static_cast<std::size_t>(index));
  TextTree& own = top.embedded[static_cast<std::size_t>(index)];
  if (own.text.empty()) own.text = utf8ToUtf16(sanitizeUtf8(ownText));
  const auto selection = selectionOf(paragraph, bounds, deadline);
  std::vector<std::int64_t> start{index};
  std::vector<std::int64_t> end{index};
  if (selection && selection->first != selection->second) {
    start.push_back(toUnits(own.text, std::min(selection->first, selection->second)));
    end.push_back(toUnits(own.text, std::max(selection->first, selection->second)));
  } else {
    const std::optional<std::int32_t> caret = caretOf(paragraph, bounds, deadline);
    if (!caret || *caret < 0) return std::nullopt;
    start.push_back(toUnits(own.text, *caret));
    end = start;
  }
  return result(top, start, end);
}

}  // namespace

std::optional<RichText> readRich(AtspiAccessible* element, AtspiRole role,
                                 const std::string& ownText, const std::optional<OwnBounds>& bounds,
                                 Clock::time_point deadline) {
  if (role == ATSPI_ROLE_PARAGRAPH) return readParagraphs(element, ownText, bounds, deadline);
  TextTree top{utf8ToUtf16(sanitizeUtf8(ownText)), false, {}};
  if (!embeds(top.text)) return std::nullopt;
  const Address self = addressOf(element);
  const auto selection = selectionOf(element, bounds, deadline);
  std::int64_t start = 0;
  std::int64_t end = 0;
  Reader::Bound startBound = Reader::Bound::caret;
  if (selection && selection->first != selection->second) {
    start = toUnits(top.text, std::min(selection->first, selection->second));
    end = toUnits(top.text, std::max(selection->first, selection->second));
    startBound = Reader::Bound::start;
  } else {
    const std::optional<std::int32_t> caret = caretOf(element, bounds, deadline);
    if (!caret || *caret < 0) return std::nullopt;
    start = end = toUnits(top.text, *caret);
  }
  const std::optional<std::vector<Address>> childList =
      childListsOf(element, {self}, deadline).front();
  if (!childList) return std::nullopt;
  const std::size_t objects = objectIndex(top.text, static_cast<std::int64_t>(top.text.size()));
  Reader::Embedded children;
  if (childList->size() == objects) {
    children.known.assign(childList->begin(), childList->end());
  } else {
    // Runs of text among the children: the links tell which are embedded.
    children.known.resize(objects);
    children.linkOwner = self;
  }
  Reader reader(element, deadline);
  // A selection that ends inside an element ends after its character.
  const std::int64_t endObject = end > start ? end - 1 : end;
  reader.readAround(top, children, objectIndex(top.text, start), objectIndex(top.text, endObject));
  const std::vector<std::int64_t> startPath = reader.pathFrom(top, start, startBound);
  const std::vector<std::int64_t> endPath =
      end > start ? reader.pathFrom(top, end, Reader::Bound::end) : startPath;
  return result(top, startPath, endPath);
}

}  // namespace platform::atspi
