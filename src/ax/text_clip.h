// Cutting field text to size on cluster boundaries.
//
// Threads: any; pure functions over the text boundaries of
// platform/text_boundaries.h. Every offset, length and limit is in UTF-16 code
// units. Each call costs time in proportion to its limits (and the clusters at
// the cuts), never to the length of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_boundaries.h"

// Which end of a range a cut keeps.
enum class Keep {
  start,
  end,  // the end nearest the caret, for the text before it
};

// The text of range, which lies within text, cut to at most limit units
// without splitting a cluster; a cluster that straddles the cut is dropped.
std::u16string clip(std::u16string_view text, platform::UnitRange range, std::int64_t limit,
                    Keep keep);

// The field's text around its selection, each part cut to its limit.
struct FieldContext {
  std::u16string before;
  std::u16string selected;
  std::u16string after;

  bool operator==(const FieldContext&) const = default;
};

// The text before, inside and after the selection at location with length,
// both clamped into the text and moved back to the start of their clusters,
// cut to contextBefore (keeping the end), contextSelected and contextAfter
// (keeping the start).
FieldContext aroundCaret(std::u16string_view text, std::int64_t location, std::int64_t length);
