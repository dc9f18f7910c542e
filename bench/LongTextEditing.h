#pragma once

// A long text in a screen's text view, worked as a person works it: a letter typed near its
// start and drawn, and the view scrolled to the end and drawn, in processor time. The peer of
// both is the screen drawn again where it is, with nothing changed. A screen here has
// open(text) (the text shown afresh and drawn), close(), draw() (laid out and drawn) and
// textView().

#include <algorithm>
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/LongText.h"
#include "bench/ProcessorTime.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewAnimation.h"

namespace longtext {

// The cases, for a benchmark's Apply(): 32 KiB (what the smoke run takes) and 2 MiB, one long
// word and words.
inline void cases(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgsProduct({{32 << 10, 2 << 20}, {0, 1}})->ArgNames({"bytes", "words"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Where the letters go near the start: inside the first line.
constexpr std::size_t kNearTheStart = 100;

template <class Screen>
double redrawn(Screen& screen) {
    const double start = processorSeconds();
    screen.textView().setNeedsDisplay();
    screen.draw();
    return processorSeconds() - start;
}

// The text view made the first responder, and the keys up: the screen makes room for them
// before a person types, so that no frame still moving draws the text from elsewhere.
template <class Screen>
void showKeys(Screen& screen) {
    screen.textView().becomeFirstResponder();
    UIViewAnimation::finishAll();
    screen.draw();
}

// Scrolled as a person drags to the end: again while what came into view moved the end.
template <class Screen>
void scrollToTheEnd(Screen& screen) {
    UITextView& view = screen.textView();
    do {
        view.setContentOffset(view.maximumContentOffset());
        screen.draw();
    } while (view.contentOffset() != view.maximumContentOffset());
}

// Arguments: the text's bytes, and 1 for words (else one long word). Letters typed at the
// caret, each drawn before the next; the typed letters checked in place. Goal: 20 ms a letter.
template <class Screen>
void typeNearTheStart(benchmark::State& state, Screen& screen) {
    const bool words = state.range(1) != 0;
    const std::string text = longText(std::size_t(state.range(0)), words);
    screen.open(text);
    UITextView& view = screen.textView();
    showKeys(screen);
    view.setSelectedRange({kNearTheStart, 0});
    screen.draw();
    double measured = 0, peer = 0;
    for (auto _ : state) {
        const double start = processorSeconds();
        view.insertText("x");
        screen.draw();
        const double seconds = processorSeconds() - start;
        peer += redrawn(screen);
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    const std::size_t typed = std::size_t(state.iterations());
    if (view.text() != text.substr(0, kNearTheStart) + std::string(typed, 'x') + text.substr(kNearTheStart))
        state.SkipWithError("a typed letter is not where it was typed");
    screen.close();
    const double milliseconds = 1000 * measured / double(typed);
    state.counters["peer_ms"] = benchmark::Counter(1000 * peer / double(typed));
    state.counters["goal_ms"] = benchmark::Counter(20);
    state.SetLabel(std::string(words ? "words" : "one word") + ": a letter typed near the start and drawn (processor "
                   "time); goal: at most 20 ms, " + (milliseconds <= 20 ? "met" : "MISSED"));
}

// Arguments as above. Each round shows the text afresh, outside the figures, so that each
// scroll meets it as just opened; after_key_ms: the same scroll right after a letter typed near
// the start, where the lines after the letter are laid out only when reached. Goal: 0.3 s.
template <class Screen>
void scrollToTheEnd(benchmark::State& state, Screen& screen) {
    const bool words = state.range(1) != 0;
    const std::string text = longText(std::size_t(state.range(0)), words);
    double measured = 0, peer = 0, afterKey = 0;
    for (auto _ : state) {
        screen.open(text);
        UITextView& view = screen.textView();
        const double start = processorSeconds();
        scrollToTheEnd(screen);
        const double seconds = processorSeconds() - start;
        peer += redrawn(screen);
        measured += seconds;
        state.SetIterationTime(seconds);

        view.setContentOffset({0, 0});
        showKeys(screen);
        view.setSelectedRange({kNearTheStart, 0});
        view.insertText("x");
        screen.draw();
        const double beforeScroll = processorSeconds();
        scrollToTheEnd(screen);
        afterKey += processorSeconds() - beforeScroll;
        screen.close();
    }
    const double seconds = measured / double(state.iterations());
    state.counters["peer_ms"] = benchmark::Counter(1000 * peer / double(state.iterations()));
    state.counters["after_key_ms"] = benchmark::Counter(1000 * afterKey / double(state.iterations()));
    state.counters["goal_ms"] = benchmark::Counter(300);
    state.SetLabel(std::string(words ? "words" : "one word") + ": just shown, scrolled to its end and drawn (processor "
                   "time); goal: at most 0.3 s, " + (seconds <= 0.3 ? "met" : "MISSED"));
}

// Arguments as above. Each round shows the text afresh, outside the figures; ten letters are
// typed near its start, each drawn (letters_ms: the ten), then the view is scrolled to its end
// (the measured figure); while it shows the end a letter is typed at the caret, which brings
// the caret back into view (key_ms); and, scrolled to the end again, one at the end (end_key_ms).
// Lines the letters moved are laid out only where they are shown. Goal: 30 ms for the scroll,
// and for each key.
template <class Screen>
void typeThenScrollToTheEnd(benchmark::State& state, Screen& screen) {
    const bool words = state.range(1) != 0;
    const std::string text = longText(std::size_t(state.range(0)), words);
    constexpr std::size_t kLetters = 10;
    double measured = 0, letters = 0, key = 0, endKey = 0;
    for (auto _ : state) {
        screen.open(text);
        UITextView& view = screen.textView();
        showKeys(screen);
        view.setSelectedRange({kNearTheStart, 0});
        screen.draw();
        const double start = processorSeconds();
        for (std::size_t i = 0; i < kLetters; ++i) {
            view.insertText("x");
            screen.draw();
        }
        const double beforeScroll = processorSeconds();
        scrollToTheEnd(screen);
        const double beforeKey = processorSeconds();
        view.insertText("y");
        screen.draw();
        const double afterKey = processorSeconds();
        scrollToTheEnd(screen);
        const double beforeEndKey = processorSeconds();
        view.setSelectedRange({text.size() + kLetters + 1, 0});
        view.insertText("z");
        screen.draw();
        const double end = processorSeconds();
        if (view.text() != text.substr(0, kNearTheStart) + std::string(kLetters, 'x') + "y" + text.substr(kNearTheStart) + "z")
            state.SkipWithError("a typed letter is not where it was typed");
        screen.close();
        letters += beforeScroll - start;
        measured += beforeKey - beforeScroll;
        key += afterKey - beforeKey;
        endKey += end - beforeEndKey;
        state.SetIterationTime(beforeKey - beforeScroll);
    }
    const double rounds = double(state.iterations());
    const double worst = 1000 * std::max({measured, key, endKey}) / rounds;
    state.counters["letters_ms"] = benchmark::Counter(1000 * letters / rounds);
    state.counters["key_ms"] = benchmark::Counter(1000 * key / rounds);
    state.counters["end_key_ms"] = benchmark::Counter(1000 * endKey / rounds);
    state.counters["goal_ms"] = benchmark::Counter(30);
    state.SetLabel(std::string(words ? "words" : "one word") + ": ten letters typed near the start, then scrolled to the end "
                   "and drawn, then a key typed at the caret and one at the end (processor time); goal: at most 30 ms each, " +
                   (worst <= 30 ? "met" : "MISSED"));
}

}  // namespace longtext
