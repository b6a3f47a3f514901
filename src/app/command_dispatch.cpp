#include "app/command_dispatch.h"

#include "app/constants.h"
#include "app/work_queues.h"
#include "ax/context_request.h"
#include "input/keystrokes.h"
#include "input/swallow.h"
#include "platform/queues.h"
#include "spell/spell_request.h"
#include "watch/watch.h"

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Clang 14 deduces no aggregate's template arguments by itself.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

void submitCommand(Command command) {
  std::visit(
      Overloaded{
          [](PasteCommand) {
            platform::async(platform::mainQueue(), [] {
              const platform::KeyStroke paste = platform::pasteShortcut();
              post(paste.key, paste.flags);
            });
          },
          [](EnterCommand) {
            platform::async(platform::mainQueue(), [] { post(platform::keys::kVK_Return, 0); });
          },
          [](SwallowCommand& swallow) {
            platform::async(platform::mainQueue(),
                            [text = std::move(swallow.text)] { setSwallow(text); });
          },
          [](WatchCommand& watch) {
            platform::async(watchQueue,
                            [text = std::move(watch.text)] { locked([&] { startWatch(text); }); });
          },
          [](UnwatchCommand) {
            platform::async(watchQueue, [] {
              locked([] {
                readWatch(Sample::full);
                stopWatch(FinalReport::learn);
              });
            });
          },
          [](SpellCommand& spell) {
            platform::async(spellQueue, [request = std::move(spell)] {
              answerSpellRequest(request.id, request.words, request.langs);
            });
          },
          [](ContextCommand& context) {
            platform::async(contextQueue,
                            [id = std::move(context.id)] { answerContextRequest(id); });
          },
      },
      command);
}
