#include "app/spell_arguments.h"

#include <cstddef>

#include "platform/json.h"

namespace {

using platform::Json;

struct StringList {
  explicit StringList(std::size_t first) : firstCapacity(first) {}

  // Room for a typical list at once, rather than growing by doubling from one.
  std::size_t firstCapacity;
  std::vector<std::string> items;
  bool valid = false;

  void invalidate() {
    valid = false;
    items.clear();
  }

  std::vector<std::string> take() {
    if (!valid) return {};
    return std::move(items);
  }
};

// Event handler for the JSON reader's one pass. depth counts the containers
// open around the current event: members of the top-level object arrive at
// depth 1, elements of a member's array at depth 2.
class SpellMembers {
 public:
  StringList words{16};
  StringList langs{2};

  bool null() { return scalar(); }
  bool boolean(bool) { return scalar(); }
  bool number_integer(Json::number_integer_t) { return scalar(); }
  bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
  bool binary(Json::binary_t&) { return scalar(); }

  bool string(Json::string_t& value) {
    if (depth_ == 0) return false;
    if (depth_ == 2 && inList_) {
      if (member_->valid) {
        if (member_->items.empty()) member_->items.reserve(member_->firstCapacity);
        member_->items.push_back(std::move(value));
      }
      return true;
    }
    return scalar();
  }

  bool key(Json::string_t& name) {
    if (depth_ != 1) return true;
    member_ = name == "words" ? &words : name == "langs" ? &langs : nullptr;
    if (member_) member_->invalidate();
    return true;
  }

  bool start_object(std::size_t) {
    if (depth_ > 0) notAString();
    ++depth_;
    return true;
  }

  bool start_array(std::size_t) {
    if (depth_ == 0) return false;  // the top level must be an object
    if (depth_ == 1 && member_) {
      member_->valid = true;
      inList_ = true;
    } else if (depth_ == 2 && inList_) {
      member_->invalidate();
    }
    ++depth_;
    return true;
  }

  bool end_object() {
    --depth_;
    return true;
  }

  bool end_array() {
    if (--depth_ == 1 && inList_) {
      inList_ = false;
      member_ = nullptr;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Any value but a string or an array; at the top level, not an object.
  bool scalar() {
    if (depth_ == 0) return false;
    notAString();
    return true;
  }

  // A value other than a string where a member's list is being read spoils
  // that list; depth_ is not 0.
  void notAString() {
    if (depth_ == 1 && member_) {
      member_->invalidate();
      member_ = nullptr;
    } else if (depth_ == 2 && inList_) {
      member_->invalidate();
    }
  }

  std::size_t depth_ = 0;
  StringList* member_ = nullptr;  // the member whose value comes next, or is being read
  bool inList_ = false;           // member_'s value is an array, open now
};

}  // namespace

std::optional<SpellArguments> parseSpellArguments(std::string_view json) {
  SpellMembers members;
  if (!Json::sax_parse(json.begin(), json.end(), &members)) return std::nullopt;
  return SpellArguments{members.words.take(), members.langs.take()};
}
