// Cutting field text around the caret costs the same whatever the field's
// length: clip and aroundCaret on a 10 MB field against the same on a 10 KB
// one, the caret in the middle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "ax/text_clip.h"

namespace {

// Field sizes in UTF-16 code units.
constexpr std::int64_t kSmall = 10 * 1024;
constexpr std::int64_t kLarge = 10 * 1024 * 1024;

// Prose with the clusters a cut has to respect: a decomposed accent, an
// emoji (a surrogate pair), a family emoji joined by ZWJ, and CR LF.
const std::u16string kPiece =
    u"The cafe\u0301 opens at nine \U0001F600 and the "
    u"\U0001F468\u200D\U0001F469\u200D\U0001F467 walk in.\r\n";

std::u16string field(std::int64_t units) {
  std::u16string text;
  text.reserve(static_cast<std::size_t>(units) + kPiece.size());
  while (static_cast<std::int64_t>(text.size()) < units) text += kPiece;
  text.resize(static_cast<std::size_t>(units));
  return text;
}

// The middle of the field, moved back to the start of a piece, so that both
// sizes cut through the same text around the caret.
std::int64_t middle(std::int64_t units) {
  const auto piece = static_cast<std::int64_t>(kPiece.size());
  return units / 2 / piece * piece;
}

void BM_Clip(benchmark::State& state) {
  const std::u16string text = field(state.range(0));
  const std::int64_t n = state.range(0);
  const std::int64_t caret = middle(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(clip(text, {0, caret}, 500, Keep::end));
    benchmark::DoNotOptimize(clip(text, {caret, n - caret}, 500, Keep::start));
  }
}

void BM_AroundCaret(benchmark::State& state) {
  const std::u16string text = field(state.range(0));
  const std::int64_t caret = middle(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(aroundCaret(text, caret, 700));
}

BENCHMARK(BM_Clip)->Arg(kSmall)->Arg(kLarge)->Iterations(200000);
BENCHMARK(BM_AroundCaret)->Arg(kSmall)->Arg(kLarge)->Iterations(100000);

}  // namespace

BENCHMARK_MAIN();
