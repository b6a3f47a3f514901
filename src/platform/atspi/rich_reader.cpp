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
  // An element's children, asked once its text embeds elements, are its
  // embedded elements in order where they are as many as its embedded
  // characters (listed); where not (Chromium exposes runs of text as
  // children too), its links tell, and where the top element's children
  // were not its embedded elements, its links tell from the start (linked).
  // Children are not asked with the roles: the browsers answer each call on
  // their main thread, and an extra call per element cost more than the
  // round trip it saved.
  enum class Children { listed, linked };

  Reader(AtspiAccessible* application, Children children, Clock::time_point deadline)
      : application_(application), children_(children), deadline_(deadline) {}

  // Where a position in tree leads: offset (UTF-16) in tree, then, while it
  // falls on an embedded element that was read, the element's own caret
  // (which: the caret, the selection's start or its end) converted likewise.
  enum class Bound { caret, start, end };

  // Reads the roles and texts of elements into their trees, and what they
  // embed, level by level: each batch asks what every element read so far
  // needs next. A password field's text is never asked for, nor one whose
  // role is unknown.
  void read(const std::vector<std::pair<TextTree*, Address>>& level) {
    Pipeline now;
    for (const auto& [tree, address] : level) now.roles.push_back(Node{tree, address, 0});
    while (!now.empty() && Clock::now() < deadline_) {
      CallBatch batch;
      const Asked asked = ask(now, batch);
      batch.send(application_, deadline_);
      now = answered(now, asked, batch);
    }
  }

  // The top element's embedded elements, in order: its children, or, where
  // its children are not they, what its links name, asked for only for the
  // elements read.
  struct Embedded {
    std::vector<std::optional<Address>> known;
    // Whose children they are, asked by index, or whose links name them.
    std::optional<Address> childOwner;
    std::optional<Address> linkOwner;
  };

  // Reads the children of the top element around [first, last], more in
  // each round while the text read falls short of kUnitsAround on a side.
  // The bounds wanted of the elements at the given indices are asked with
  // their roles.
  void readAround(TextTree& top, Embedded& children, std::size_t first, std::size_t last,
                  const std::vector<std::pair<std::size_t, Bound>>& bounds = {}) {
    top.embedded.resize(std::min(
        children.known.size(), objectIndex(top.text, static_cast<std::int64_t>(top.text.size()))));
    for (const auto& [index, bound] : bounds) {
      if (index < top.embedded.size()) wanted_.emplace_back(&top.embedded[index], bound);
    }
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
      const auto read = carets_.find(&tree);
      const std::optional<std::int32_t> caret =
          read != carets_.end() ? read->second
                                : caretsOf(application_, {address}, deadline_).front();
      if (!caret || *caret < 0) return std::nullopt;
      return toUnits(tree.text, *caret);
    }
    const auto read = selections_.find(&tree);
    const auto selection = read != selections_.end()
                               ? read->second
                               : selectionsOf(application_, {address}, deadline_).front();
    if (!selection || selection->first == selection->second) return std::nullopt;
    const std::int32_t offset = bound == Bound::start
                                    ? std::min(selection->first, selection->second)
                                    : std::max(selection->first, selection->second);
    return toUnits(tree.text, offset);
  }

 private:
  struct Node {
    TextTree* tree;
    Address address;
    int depth;
  };
  // What the next batch asks.
  struct Pipeline {
    std::vector<Node> roles;
    std::vector<Node> texts;
    std::vector<Node> childLists;
    std::vector<std::pair<Node, std::int32_t>> links;  // the parent, the link index
    std::vector<Node> objects;                         // the tree embedded, the link's address
    bool empty() const {
      return roles.empty() && texts.empty() && childLists.empty() && links.empty() &&
             objects.empty();
    }
  };
  // Where each call's reply is in the batch.
  struct RoleCalls {
    std::size_t role;
    std::optional<std::size_t> caret;
    std::optional<std::size_t> selection;
  };
  struct Asked {
    std::vector<RoleCalls> roles;
    std::vector<std::size_t> texts;
    std::vector<std::size_t> childLists;
    std::vector<std::size_t> links;
    std::vector<std::size_t> objects;
  };

  RoleCalls askRole(const TextTree* tree, const Address& address, CallBatch& batch) {
    RoleCalls calls{batch.askRole(address), std::nullopt, std::nullopt};
    for (const auto& [wanted, bound] : wanted_) {
      if (wanted != tree) continue;
      if (bound == Bound::caret) {
        calls.caret = batch.askCaret(address);
      } else if (!calls.selection) {
        calls.selection = batch.askSelection(address);
      }
    }
    return calls;
  }

  Asked ask(const Pipeline& now, CallBatch& batch) {
    Asked asked;
    for (const Node& node : now.roles)
      asked.roles.push_back(askRole(node.tree, node.address, batch));
    for (const Node& node : now.texts) asked.texts.push_back(batch.askText(node.address));
    for (const Node& node : now.childLists) {
      asked.childLists.push_back(batch.askChildren(node.address));
    }
    for (const auto& [parent, index] : now.links) {
      asked.links.push_back(batch.askLink(parent.address, index));
    }
    for (const Node& node : now.objects) asked.objects.push_back(batch.askLinkObject(node.address));
    return asked;
  }

  // A node whose role came: its text is asked next where it may be.
  void roleCame(const Node& node, const RoleCalls& calls, const CallBatch& batch, Pipeline& next) {
    const std::optional<AtspiRole> role = batch.role(calls.role);
    node.tree->block = !role || !isInline(*role);
    addressOf_[node.tree] = node.address;
    if (calls.caret) carets_[node.tree] = batch.number(*calls.caret);
    if (calls.selection) selections_[node.tree] = batch.selection(*calls.selection);
    if (!role || *role == ATSPI_ROLE_PASSWORD_TEXT) return;
    next.texts.push_back(node);
  }

  static void askLinks(const Node& node, Pipeline& next) {
    for (std::size_t link = 0; link < node.tree->embedded.size(); ++link) {
      next.links.emplace_back(node, static_cast<std::int32_t>(link));
    }
  }

  Pipeline answered(const Pipeline& now, const Asked& asked, const CallBatch& batch) {
    Pipeline next;
    for (std::size_t index = 0; index < now.texts.size(); ++index) {
      const Node& node = now.texts[index];
      TextTree& tree = *node.tree;
      const std::optional<std::string> text = batch.text(asked.texts[index]);
      if (!text) continue;
      tree.text = utf8ToUtf16(sanitizeUtf8(*text));
      const std::size_t objects = std::min(
          objectIndex(tree.text, static_cast<std::int64_t>(tree.text.size())), kEmbeddedLimit);
      if (objects == 0 || node.depth >= kDepth) continue;
      tree.embedded.resize(objects);
      if (children_ == Children::listed) {
        next.childLists.push_back(node);
      } else {
        askLinks(node, next);
      }
    }
    for (std::size_t index = 0; index < now.childLists.size(); ++index) {
      const Node& node = now.childLists[index];
      const std::optional<std::vector<Address>> children = batch.children(asked.childLists[index]);
      if (!children || children->size() != node.tree->embedded.size()) {
        askLinks(node, next);
        continue;
      }
      for (std::size_t child = 0; child < children->size(); ++child) {
        next.roles.push_back(Node{&node.tree->embedded[child], (*children)[child], node.depth + 1});
      }
    }
    for (std::size_t index = 0; index < now.roles.size(); ++index) {
      roleCame(now.roles[index], asked.roles[index], batch, next);
    }
    for (std::size_t index = 0; index < now.links.size(); ++index) {
      const auto& [parent, link] = now.links[index];
      if (const std::optional<Address> hyperlink = batch.address(asked.links[index])) {
        next.objects.push_back(Node{&parent.tree->embedded[static_cast<std::size_t>(link)],
                                    *hyperlink, parent.depth + 1});
      }
    }
    for (std::size_t index = 0; index < now.objects.size(); ++index) {
      if (const std::optional<Address> object = batch.address(asked.objects[index])) {
        next.roles.push_back(Node{now.objects[index].tree, *object, now.objects[index].depth});
      }
    }
    return next;
  }

  // Asks the links of the elements at indices that are not known yet.
  void resolve(Embedded& children, const std::vector<std::size_t>& indices) {
    if (children.childOwner) {
      CallBatch batch;
      std::vector<std::pair<std::size_t, std::size_t>> asked;  // index, reply
      for (const std::size_t index : indices) {
        if (children.known[index]) continue;
        asked.emplace_back(
            index, batch.askChildAt(*children.childOwner, static_cast<std::int32_t>(index)));
      }
      if (asked.empty()) return;
      batch.send(application_, deadline_);
      for (const auto& [index, reply] : asked) children.known[index] = batch.address(reply);
      return;
    }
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
  Children children_;
  Clock::time_point deadline_;
  std::map<const TextTree*, Address> addressOf_;
  std::vector<std::pair<const TextTree*, Bound>> wanted_;
  std::map<const TextTree*, std::optional<std::int32_t>> carets_;
  std::map<const TextTree*, std::optional<std::pair<std::int32_t, std::int32_t>>> selections_;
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

  Reader reader(paragraph, Reader::Children::listed, deadline);
  TextTree top{std::u16string(siblings->size(), kEmbeddedObject), false, {}};
  Reader::Embedded children{{siblings->begin(), siblings->end()}, std::nullopt, std::nullopt};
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
  const std::size_t objects = objectIndex(top.text, static_cast<std::int64_t>(top.text.size()));
  // A selection that ends inside an element ends after its character.
  const std::int64_t endObject = end > start ? end - 1 : end;
  const std::size_t first = objectIndex(top.text, start);
  const std::size_t last = objectIndex(top.text, endObject);
  // The children are asked by index, those of the first round with their
  // count: the whole list of a long document costs Chromium about 50 ms.
  const std::optional<BlockSpan> firstRound =
      BlockRounds(objects, first, last, kUnitsAround).next(0, 0);
  CallBatch batch;
  const std::size_t count = batch.askChildCount(self);
  std::vector<std::size_t> asked;
  for (std::size_t index = firstRound ? firstRound->from : 0; firstRound && index < firstRound->to;
       ++index) {
    asked.push_back(batch.askChildAt(self, static_cast<std::int32_t>(index)));
  }
  batch.send(element, deadline);
  const std::optional<std::int32_t> childCount = batch.number(count);
  if (!childCount) return std::nullopt;
  Reader::Embedded children;
  children.known.resize(objects);
  Reader::Children below = Reader::Children::listed;
  if (static_cast<std::size_t>(*childCount) == objects) {
    for (std::size_t index = 0; index < asked.size(); ++index) {
      children.known[firstRound->from + index] = batch.address(asked[index]);
    }
    children.childOwner = self;
  } else {
    // Runs of text among the children: the links tell which are embedded.
    children.linkOwner = self;
    below = Reader::Children::linked;
  }
  Reader reader(element, below, deadline);
  std::vector<std::pair<std::size_t, Reader::Bound>> wanted{{first, startBound}};
  if (end > start) wanted.emplace_back(last, Reader::Bound::end);
  reader.readAround(top, children, first, last, wanted);
  const std::vector<std::int64_t> startPath = reader.pathFrom(top, start, startBound);
  const std::vector<std::int64_t> endPath =
      end > start ? reader.pathFrom(top, end, Reader::Bound::end) : startPath;
  return result(top, startPath, endPath);
}

}  // namespace platform::atspi
