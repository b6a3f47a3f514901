// One full sample of the correction watch on a 1 MB field whose span sits in
// the middle, left unchanged since the last sample: the frame test against
// the noted prefix and suffix, the span's tests and its comparison with the
// latest and the reported span. Its floor is one memcmp of the field with an
// equal copy of it, since the frame test must read every unit of the field.
// The field is read from the platform before all this; that read is not
// measured here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/text_equivalence.h"
#include "watch/span_text.h"

namespace {

constexpr std::size_t kFieldUnits = 1024 * 1024;  // UTF-16 code units
const std::u16string kSpan = u"the quick brown fox jumped over the lazy dog";

// What a watch keeps of its field, as the delayed start noted it.
struct Frame {
  std::u16string prefix;
  std::u16string suffix;
  std::u16string original;
  std::u16string last;
  std::u16string reported;
};

std::u16string prose(std::size_t units) {
  const std::u16string piece = u"Dear team, the caf\u00e9 r\u00e9sum\u00e9 is attached. ";
  std::u16string text;
  while (text.size() < units) text += piece;
  text.resize(units);
  return text;
}

// The text steps of a full sample once the field has been read: whether the
// watch goes on, and whether an idle report would be due on time.
bool sampleGoesOn(std::u16string_view field, Frame& frame) {
  const std::optional<std::u16string_view> span = spanBetween(field, frame.prefix, frame.suffix);
  if (!span || isBlank(*span)) return false;
  if (exceedsLengthBound(span->size(), frame.original.size())) return false;
  if (!platform::canonicallyEqual(*span, frame.last)) frame.last = *span;
  return platform::canonicallyEqual(frame.last, frame.reported);
}

struct Field {
  std::u16string text;
  Frame frame;
};

Field watchedField() {
  const std::size_t side = (kFieldUnits - kSpan.size()) / 2;
  Field field;
  field.frame.prefix = prose(side);
  field.frame.suffix = prose(kFieldUnits - kSpan.size() - side);
  field.frame.original = kSpan;
  field.frame.last = kSpan;
  field.frame.reported = kSpan;
  field.text = field.frame.prefix + kSpan + field.frame.suffix;
  return field;
}

void BM_WatchSample(benchmark::State& state) {
  Field field = watchedField();
  for (auto _ : state) benchmark::DoNotOptimize(sampleGoesOn(field.text, field.frame));
  if (!sampleGoesOn(field.text, field.frame)) state.SkipWithError("the frame does not hold");
}

void BM_MemcmpField(benchmark::State& state) {
  const std::u16string text = watchedField().text;
  const std::u16string copy = text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(text.data(), copy.data(), text.size() * sizeof(char16_t)));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_WatchSample)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcmpField)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
