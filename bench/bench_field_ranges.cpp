// Where a full search field draws its text, asked as a screen reader, a magnifier or a braille
// display asks it through the desktop's accessibility bridge: the extents of the whole text, of a
// long range inside it, of one character and the character at a point, on a field holding as much
// as it takes (32,767 UTF-16 units) of text of every kind: scripts written either way and mixed,
// emoji, tabs and control characters. The bridge answers the extents of a range by asking the
// field for the box of every offset from its start to its end, that end included, and uniting
// them; the benchmark asks the field's accessibility interface the same questions in the same
// order, so what it times is what the hub spends on one request, less the bus. A range that runs
// far past the text shows what each offset beyond it costs, which is all the hub can do about an
// end the bridge is sent: the bridge walks to it whatever the field answers.
#include "hub_app.h"
#include "quick_items.h"
#include "text_kinds.h"
#include "window_benchmarks.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The shown hub, made once for the whole run: the toolkit keeps objects of its own beyond a
// window, and those made under one application must not meet the next.
struct ShownField {
    std::shared_ptr<HubWindow> window;
    QQuickItem* field = nullptr;
    QAccessibleInterface* node = nullptr;
    std::string error;

    ShownField() {
        HubWindowResult created = hub_window_new();
        if (!created.window) {
            error = std::move(created.error);
            return;
        }
        window = std::move(created.window);
        apply_to_ui(*window, HubData{});
        window->quick_window()->show();
        QCoreApplication::processEvents();
        field = item_named(window->quick_window()->contentItem(), QStringLiteral("SearchField"));
        node = field ? QAccessible::queryAccessibleInterface(field) : nullptr;
        if (!node || !node->textInterface())
            error = "the search field offers no text interface";
    }

    // The field holding that text, laid out, its caret at the end as after typing it.
    [[nodiscard]] QAccessibleTextInterface* holding(const QString& text) const {
        field->setProperty("text", text);
        field->setProperty("cursorPosition", static_cast<int>(text.size()));
        QCoreApplication::processEvents();
        return node->textInterface();
    }
};

std::unique_ptr<ShownField>& shown() {
    static std::unique_ptr<ShownField> made;
    return made;
}

const ShownField* field_for(benchmark::State& state) {
    auto& made = shown();
    if (!made)
        made = std::make_unique<ShownField>();
    if (!made->error.empty()) {
        state.SkipWithError(made->error.c_str());
        return nullptr;
    }
    return made.get();
}

constexpr int full = 32767;

// The bridge's extents of a range: every offset from the start to the end, the end included.
[[nodiscard]] QRect range_extents(QAccessibleTextInterface* text, int start, int end) {
    QRect united = text->characterRect(start);
    for (int offset = start + 1; offset <= end; ++offset)
        united |= text->characterRect(offset);
    return united;
}

// The two texts of a kind, the last character of one differing from the other's: a field that
// changed since it was last asked, as after every keystroke.
struct Texts {
    QString one;
    QString other;
    explicit Texts(const TextKind& kind) : one(text_of_kind(kind, full)), other(one) {
        other.back() = other.back() == u'b' ? QLatin1Char('c') : QLatin1Char('b');
    }
};

[[nodiscard]] const TextKind& kind_of(const benchmark::State& state) {
    return text_kinds()[state.range(0)];
}

// Each question on a field that changed since the last, when `edited`; else on the same text.
template <typename Ask>
void ask_each_time(benchmark::State& state, const ShownField& shown_field, Ask ask) {
    const Texts texts(kind_of(state));
    const bool edited = state.range(1) != 0;
    QAccessibleTextInterface* text = shown_field.holding(texts.one);
    bool other = false;
    for (auto _ : state) {
        if (edited) {
            state.PauseTiming();
            other = !other;
            text = shown_field.holding(other ? texts.other : texts.one);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ask(text));
    }
    state.SetLabel(std::string(kind_of(state).name) + (edited ? ", changed each time" : ""));
}

void whole_range_extents(benchmark::State& state) {
    if (const ShownField* shown_field = field_for(state))
        ask_each_time(state, *shown_field, [](QAccessibleTextInterface* text) {
            return range_extents(text, 0, text->characterCount());
        });
}

// The range a screen reader asks about as it reads on from the middle of a long text.
void long_range_extents(benchmark::State& state) {
    if (const ShownField* shown_field = field_for(state))
        ask_each_time(state, *shown_field, [](QAccessibleTextInterface* text) {
            return range_extents(text, 100, 20000);
        });
}

void character_extents(benchmark::State& state) {
    if (const ShownField* shown_field = field_for(state))
        ask_each_time(state, *shown_field,
                      [](QAccessibleTextInterface* text) { return text->characterRect(full / 2); });
}

// A point on the shown end of the text, in the middle of the field.
void offset_at_point(benchmark::State& state) {
    if (const ShownField* shown_field = field_for(state)) {
        const QPoint middle = shown_field->node->rect().center();
        ask_each_time(state, *shown_field, [middle](QAccessibleTextInterface* text) {
            return text->offsetAtPoint(middle);
        });
    }
}

// The whole text while an input method composes an accent after the letter in the middle of it,
// which the field draws joined with that letter; the composition changes before each question.
void whole_range_extents_composing(benchmark::State& state) {
    const ShownField* shown_field = field_for(state);
    if (!shown_field)
        return;
    const QString whole = text_of_kind(kind_of(state), full - 1);
    QAccessibleTextInterface* text = shown_field->holding(whole);
    shown_field->field->setProperty("cursorPosition", static_cast<int>(whole.size() / 2));
    shown_field->field->forceActiveFocus();
    bool other = false;
    for (auto _ : state) {
        state.PauseTiming();
        other = !other;
        QInputMethodEvent composing(QString(QChar(other ? 0x0301 : 0x0300)), {});
        QCoreApplication::sendEvent(shown_field->field, &composing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(range_extents(text, 0, text->characterCount()));
    }
    QInputMethodEvent done;
    QCoreApplication::sendEvent(shown_field->field, &done);
    state.SetLabel(std::string(kind_of(state).name) + ", an accent composed in the middle");
}

void range_extents_past_the_text(benchmark::State& state) {
    const ShownField* shown_field = field_for(state);
    if (!shown_field)
        return;
    QAccessibleTextInterface* text = shown_field->holding(text_of_kind(text_kinds().front(), full));
    const int end = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(range_extents(text, full, end));
    state.SetLabel(std::to_string(end - full) + " offsets past the text");
}

} // namespace

// Arguments: the kind of text (its place in text_kinds()), edited (1: the text changed before
// each question).
void every_kind(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"kind", "edited"});
    for (int kind = 0; kind < static_cast<int>(text_kinds().size()); ++kind)
        for (const int edited : {0, 1})
            benchmark->Args({kind, edited});
}

BENCHMARK(whole_range_extents)->Apply(every_kind)->Unit(benchmark::kMillisecond);
BENCHMARK(long_range_extents)->Apply(every_kind)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_range_extents_composing)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(range_extents_past_the_text)->Arg(full + 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(character_extents)->Apply(every_kind)->Unit(benchmark::kMicrosecond);
BENCHMARK(offset_at_point)->Apply(every_kind)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return run_window_benchmarks(argc, argv, [] { shown().reset(); });
}
