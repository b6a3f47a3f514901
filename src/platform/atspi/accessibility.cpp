// Accessibility elements on a Linux desktop: AT-SPI elements, the front
// window from the X server, and the values copied from them.
//
// Threads: callers on any thread; every libatspi and X call runs on the
// backend thread (backend.h), each bounded by the element's messaging
// timeout. An AxObject belongs to its caller; what a piece of work needs of it
// is copied or shared, so that work outliving its caller touches nothing the
// caller frees. The text of a password field is never read.
#include "platform/accessibility.h"

#include <utility>

#include "platform/atspi/applications.h"
#include "platform/atspi/backend.h"
#include "platform/atspi/bus_calls.h"
#include "platform/atspi/focus_search.h"
#include "platform/atspi/front_window.h"
#include "platform/atspi/rich_reader.h"
#include "platform/atspi/text_units.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

using atspi::AccessibleRef;
using atspi::Clock;

constexpr AxError kAxErrorIllegalArgument = -25201;
constexpr AxError kAxErrorCannotComplete = -25204;

constexpr std::string_view kEmbeddedObjectUtf8 = "\xEF\xBF\xBC";

// What the backend knows of one AT-SPI element. Touched on the backend thread
// only, apart from accessible's address and role, fixed before the element
// is handed out.
struct Element {
  AccessibleRef accessible;
  std::optional<AtspiRole> role;  // an element's role never changes
  bool lookedUp = false;          // application elements are found on first use
  // The last text read, in the toolkit's unit, to convert the offsets of the
  // selection read after it.
  std::shared_ptr<const std::string> text;
  std::int64_t characterCount = 0;
  // A rich editor's: text is what it shows, and this its selection in it.
  std::optional<AxRange> richSelection;
};

// What the focused field held when the search checked it, and when: its
// value, asked right after through any reference to it (a context's, a
// watch's), need not ask again. Backend thread only; never destroyed, as the
// backend thread may still run while the process exits.
struct CheckedReading {
  atspi::Address field;
  atspi::FieldReading reading;
  Clock::time_point at;
};
std::optional<CheckedReading>& lastChecked = *new std::optional<CheckedReading>;

// The reading of accessible's check, once, when it was made just before.
std::optional<atspi::FieldReading> takeChecked(AtspiAccessible* accessible) {
  std::optional<CheckedReading> checked = std::exchange(lastChecked, std::nullopt);
  if (!checked || Clock::now() - checked->at > atspi::kReadTogether ||
      checked->field != atspi::addressOf(accessible)) {
    return std::nullopt;
  }
  return std::move(checked->reading);
}

enum class Kind {
  systemWide,
  application,
  window,
  accessible,
  value,
};

}  // namespace

struct AxObject {
  Kind kind = Kind::value;
  // Elements: the caller's setting on its own reference; the global one when
  // empty. Only the owning caller reads or sets it.
  mutable std::optional<double> timeout;
  pid_t pid = 0;                        // applications and windows
  Window window = 0;                    // windows
  std::optional<std::u16string> title;  // windows: read with the window
  std::shared_ptr<Element> element;     // applications and AT-SPI elements
  // AT-SPI elements: the selection read with the last text, and when.
  mutable std::optional<AxRange> selectionWithText;
  mutable Clock::time_point textReadAt;
  AxType type = AxType::other;  // values
  std::u16string text;
  AxRange range;
};

namespace {

AxRef makeObject(AxObject object) {
  atspi::countObject(1);
  return AxRef(new AxObject(std::move(object)));
}

AxRef makeElement(Kind kind, std::shared_ptr<Element> element = {}, pid_t pid = 0,
                  Window window = 0) {
  AxObject object;
  object.kind = kind;
  object.type = AxType::element;
  object.element = std::move(element);
  object.pid = pid;
  object.window = window;
  return makeObject(std::move(object));
}

AxRef makeWindow(const atspi::FrontWindow& front) {
  AxRef window = makeElement(Kind::window, {}, front.pid.value_or(0), front.window);
  if (front.title) window->title = utf8ToUtf16(sanitizeUtf8(*front.title));
  return window;
}

AxRef makeText(std::u16string text) {
  AxObject object;
  object.type = AxType::text;
  object.text = std::move(text);
  return makeObject(std::move(object));
}

AxRef makeRange(AxRange range) {
  AxObject object;
  object.type = AxType::wrappedValue;
  object.range = range;
  return makeObject(std::move(object));
}

// A copy's outcome as the backend thread produces it.
// A text travels as the UTF-8 that libatspi gave; the caller converts it, so
// that the time a query may wait is the application's, not this work's.
struct Copied {
  AxError error = kAxErrorCannotComplete;
  AxRef value;
  std::shared_ptr<const std::string> text;  // instead of value
  std::optional<AxRange> selection;         // read with a text
};

Copied failed(AxError error) {
  return Copied{error, {}, {}, {}};
}

Copied copied(AxRef value) {
  return Copied{kAxErrorSuccess, std::move(value), {}, {}};
}

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using TextRef = std::unique_ptr<AtspiText, GObjectRelease>;

struct RangeRelease {
  void operator()(AtspiRange* range) const { g_free(range); }
};

// Application elements: the focused element and the focused window.
Copied copyFromApplication(Element& application, pid_t pid, const std::string& attribute,
                           Clock::time_point deadline) {
  if (attribute == "AXFocusedWindow") {
    const std::optional<atspi::ActiveApplication> front = atspi::frontOfDesktop(deadline);
    if (!front || front->window.pid != pid) return failed(kAxErrorNoValue);
    return copied(makeWindow(front->window));
  }
  if (attribute != "AXFocusedUIElement") return failed(kAxErrorAttributeUnsupported);
  if (!application.lookedUp) {
    application.accessible = atspi::applicationOf(pid, deadline);
    application.lookedUp = true;
  }
  if (!application.accessible) return failed(kAxErrorCannotComplete);
  atspi::Focused focused = atspi::focusedIn(application.accessible.get(), deadline);
  if (!focused.element) return failed(kAxErrorNoValue);
  auto element = std::make_shared<Element>();
  element->role = focused.role;
  if (focused.reading) {
    lastChecked = CheckedReading{atspi::addressOf(focused.element.get()),
                                 std::move(*focused.reading), Clock::now()};
  }
  if (!element->role && atspi::armCalls(deadline)) {
    atspi::CallError roleError;
    const AtspiRole role = atspi_accessible_get_role(focused.element.get(), roleError.out());
    if (!roleError) element->role = role;
  }
  element->accessible = std::move(focused.element);
  return copied(makeElement(Kind::accessible, std::move(element)));
}

// Keeps raw, the whole text read, for the selection's offsets; rich text is
// read whole again, as its selection may lie in another element.
bool keepText(Element& element, std::string raw, gint count,
              const std::optional<atspi::OwnBounds>& bounds, Clock::time_point deadline) {
  // A terminal's text changes all the time, but a count off by a screen's
  // padding is a caret that would land anywhere: no field rather than a
  // wrong one.
  if (element.role == ATSPI_ROLE_TERMINAL && !atspi::countMatches(count, raw)) return false;
  element.richSelection.reset();
  if (element.role && (*element.role == ATSPI_ROLE_PARAGRAPH ||
                       std::string_view(raw).find(kEmbeddedObjectUtf8) != std::string_view::npos)) {
    if (std::optional<atspi::RichText> rich =
            atspi::readRich(element.accessible.get(), *element.role, raw, bounds, deadline)) {
      element.text = std::make_shared<const std::string>(std::move(rich->text));
      element.characterCount = atspi::lengthsOf(*element.text).utf16;
      element.richSelection = rich->selection;
      return true;
    }
  }
  element.text = std::make_shared<const std::string>(std::move(raw));
  element.characterCount = count;
  return true;
}

// The text from 0 to count: GTK 4 answers an end of -1 with nothing.
std::optional<std::string> textUpTo(AtspiText* text, gint count, Clock::time_point deadline) {
  if (!atspi::armCalls(deadline)) return std::nullopt;
  atspi::CallError textError;
  gchar* raw = atspi_text_get_text(text, 0, count, textError.out());
  const std::unique_ptr<gchar, decltype(&g_free)> owned(raw, g_free);
  if (textError || raw == nullptr) return std::nullopt;
  return std::string(raw);
}

bool readText(Element& element, AtspiText* text, Clock::time_point deadline) {
  if (!atspi::armCalls(deadline)) return false;
  atspi::CallError countError;
  const gint count = atspi_text_get_character_count(text, countError.out());
  if (countError) return false;
  std::optional<std::string> raw = textUpTo(text, count, deadline);
  return raw && keepText(element, std::move(*raw), count, std::nullopt, deadline);
}

// The range from start to end, in the toolkit's unit of the text last read,
// in UTF-16 units.
AxRange rangeIn(const Element& element, gint start, gint end) {
  const atspi::TextUnit unit = atspi::unitOf(element.characterCount, *element.text);
  const std::int64_t from = atspi::toUtf16(*element.text, start, unit);
  const std::int64_t to = atspi::toUtf16(*element.text, end, unit);
  return AxRange{from, to - from};
}

// The selection, else the caret as an empty range, in UTF-16 units.
std::optional<AxRange> readSelection(Element& element, AtspiText* text,
                                     Clock::time_point deadline) {
  if (!atspi::armCalls(deadline)) return std::nullopt;
  atspi::CallError selectionError;
  const std::unique_ptr<AtspiRange, RangeRelease> selection(
      atspi_text_get_selection(text, 0, selectionError.out()));
  gint start = 0;
  gint end = 0;
  if (!selectionError && selection && selection->start_offset != selection->end_offset) {
    start = std::min(selection->start_offset, selection->end_offset);
    end = std::max(selection->start_offset, selection->end_offset);
  } else {
    if (!atspi::armCalls(deadline)) return std::nullopt;
    atspi::CallError caretError;
    start = end = atspi_text_get_caret_offset(text, caretError.out());
    if (caretError || start < 0) return std::nullopt;
  }
  if ((!element.text || end > element.characterCount) && !readText(element, text, deadline)) {
    return std::nullopt;
  }
  return rangeIn(element, start, end);
}

// The text and its selection, asked for in one batch of calls: a field's
// value costs one round trip where the text is plain.
std::optional<Copied> readTextAndSelection(Element& element, AtspiText* text,
                                           Clock::time_point deadline) {
  std::optional<atspi::FieldReading> checked = takeChecked(element.accessible.get());
  atspi::FieldReading reading =
      checked ? std::move(*checked) : atspi::fieldReadingOf(element.accessible.get(), deadline);
  if (!reading.characterCount) return std::nullopt;
  // Konsole answers with less than its count, and a toolkit may refuse the
  // end asked: then the text is asked up to the count, as a lone read does.
  if (!reading.text || !atspi::countMatches(*reading.characterCount, *reading.text)) {
    reading.text = textUpTo(text, *reading.characterCount, deadline);
    if (!reading.text) return std::nullopt;
  }
  const atspi::OwnBounds bounds{reading.selection, reading.caret};
  if (!keepText(element, std::move(*reading.text), *reading.characterCount, bounds, deadline)) {
    return std::nullopt;
  }
  Copied result{kAxErrorSuccess, {}, element.text, element.richSelection};
  if (element.richSelection) return result;
  const auto& selection = reading.selection;
  if (selection && selection->first != selection->second) {
    const gint start = std::min(selection->first, selection->second);
    const gint end = std::max(selection->first, selection->second);
    // Beyond the text read: the field changed between the calls.
    if (end <= element.characterCount) result.selection = rangeIn(element, start, end);
  } else if (reading.caret && *reading.caret >= 0 && *reading.caret <= element.characterCount) {
    result.selection = rangeIn(element, *reading.caret, *reading.caret);
  }
  if (!result.selection) result.selection = readSelection(element, text, deadline);
  return result;
}

Copied copyFromAccessible(Element& element, const std::string& attribute,
                          Clock::time_point deadline) {
  const bool value = attribute == "AXValue";
  const bool selection = attribute == "AXSelectedTextRange";
  if (attribute != "AXSubrole" && !value && !selection) {
    return failed(kAxErrorAttributeUnsupported);
  }
  AtspiAccessible* accessible = element.accessible.get();
  if (!element.role) {
    if (!atspi::armCalls(deadline)) return failed(kAxErrorCannotComplete);
    atspi::CallError roleError;
    const AtspiRole role = atspi_accessible_get_role(accessible, roleError.out());
    if (roleError) return failed(kAxErrorCannotComplete);
    element.role = role;
  }
  const bool secure = *element.role == ATSPI_ROLE_PASSWORD_TEXT;
  if (!value && !selection) {
    return secure ? copied(makeText(u"AXSecureTextField")) : failed(kAxErrorNoValue);
  }
  // Neither the text of a password field nor its selection is read.
  if (secure) return failed(kAxErrorAttributeUnsupported);
  const TextRef text(atspi_accessible_get_text_iface(accessible));
  if (!text) return failed(kAxErrorAttributeUnsupported);
  if (value) {
    std::optional<Copied> result = readTextAndSelection(element, text.get(), deadline);
    if (!result) return failed(kAxErrorCannotComplete);
    return std::move(*result);
  }
  if (element.richSelection) {
    if (!readText(element, text.get(), deadline) || !element.richSelection) {
      return failed(kAxErrorCannotComplete);
    }
    return copied(makeRange(*element.richSelection));
  }
  const std::optional<AxRange> range = readSelection(element, text.get(), deadline);
  if (!range) return failed(kAxErrorCannotComplete);
  return copied(makeRange(*range));
}

double timeoutOf(const AxObject& element) {
  return element.timeout.value_or(atspi::globalTimeout());
}

}  // namespace

void AxRelease::operator()(AxObject* object) const {
  if (object == nullptr) return;
  atspi::countObject(-1);
  delete object;
}

AxRef axCreateSystemWide() {
  // Asked for once at start-up: the backend connects to the bus meanwhile.
  atspi::start();
  return makeElement(Kind::systemWide);
}

AxRef axCreateApplication(pid_t pid) {
  auto element = std::make_shared<Element>();
  element->accessible = atspi::takeFrontApplication(pid);
  element->lookedUp = static_cast<bool>(element->accessible);
  return makeElement(Kind::application, std::move(element), pid);
}

AxError axSetMessagingTimeout(const AxObject* element, double seconds) {
  if (element == nullptr || element->type != AxType::element || !(seconds >= 0)) {
    return kAxErrorIllegalArgument;
  }
  if (element->kind == Kind::systemWide) {
    atspi::setGlobalTimeout(seconds);
  } else {
    element->timeout = seconds;
  }
  return kAxErrorSuccess;
}

AxError axSetAttributeBool(const AxObject* element, const char*, bool) {
  if (element == nullptr || element->type != AxType::element) return kAxErrorIllegalArgument;
  // Toolkits on the accessibility bus expose their elements without being
  // asked; there is no switch to set.
  return kAxErrorAttributeUnsupported;
}

AxError axCopyAttributeValue(const AxObject* element, const char* attribute, AxRef& value) {
  value.reset();
  if (element == nullptr || element->type != AxType::element || attribute == nullptr) {
    return kAxErrorIllegalArgument;
  }
  const Kind kind = element->kind;
  if (kind == Kind::systemWide) return kAxErrorAttributeUnsupported;
  const std::string name = attribute;
  if (kind == Kind::window) {
    if (name != "AXTitle") return kAxErrorAttributeUnsupported;
    if (!element->title) return kAxErrorNoValue;
    value = makeText(*element->title);
    return kAxErrorSuccess;
  }
  if (kind == Kind::application && name == "AXFocusedWindow") {
    const std::optional<atspi::FrontWindow> front = atspi::frontSeenWithin(atspi::kReadTogether);
    if (front && front->pid == element->pid) {
      value = makeWindow(*front);
      return kAxErrorSuccess;
    }
  }
  if (kind == Kind::accessible) {
    const std::optional<AtspiRole> role = element->element->role;
    if (name == "AXSubrole" && role) {
      if (*role != ATSPI_ROLE_PASSWORD_TEXT) return kAxErrorNoValue;
      value = makeText(u"AXSecureTextField");
      return kAxErrorSuccess;
    }
    const std::optional<AxRange> selection = std::exchange(element->selectionWithText, {});
    if (name == "AXSelectedTextRange" && selection &&
        Clock::now() - element->textReadAt <= atspi::kReadTogether) {
      value = makeRange(*selection);
      return kAxErrorSuccess;
    }
  }
  const pid_t pid = element->pid;
  const std::shared_ptr<Element> shared = element->element;
  std::optional<Copied> result = atspi::onBackend(
      timeoutOf(*element), [kind, pid, shared, name](Clock::time_point deadline) -> Copied {
        switch (kind) {
          case Kind::application:
            if (!atspi::accessibilityAvailable() && name == "AXFocusedUIElement") {
              return failed(kAxErrorCannotComplete);
            }
            return copyFromApplication(*shared, pid, name, deadline);
          case Kind::accessible:
            return copyFromAccessible(*shared, name, deadline);
          default:
            return failed(kAxErrorAttributeUnsupported);
        }
      });
  if (!result) return kAxErrorCannotComplete;
  if (result->selection) {
    element->selectionWithText = result->selection;
    element->textReadAt = Clock::now();
  }
  value = result->text ? makeText(utf8ToUtf16(*result->text)) : std::move(result->value);
  return result->error;
}

AxType axTypeOf(const AxObject* object) {
  return object != nullptr ? object->type : AxType::other;
}

std::u16string axText(const AxObject* object) {
  return object != nullptr && object->type == AxType::text ? object->text : std::u16string();
}

bool axValueGetRange(const AxObject* object, AxRange& range) {
  if (object == nullptr || object->type != AxType::wrappedValue) return false;
  range = object->range;
  return true;
}

bool axEqual(const AxObject* first, const AxObject* second) {
  if (first == nullptr || second == nullptr || first->type != AxType::element ||
      second->type != AxType::element || first->kind != second->kind) {
    return false;
  }
  switch (first->kind) {
    case Kind::accessible:
      // libatspi keeps one object per element of an application.
      return first->element->accessible.get() == second->element->accessible.get();
    case Kind::application:
      return first->pid == second->pid;
    case Kind::window:
      return first->window == second->window;
    default:
      return true;
  }
}

}  // namespace platform
