#pragma once
// Undo and redo of changes to a grid's cells, and whether the grid differs
// from the state last opened or saved. Each step keeps the changed cells
// before and after the change (a region, or the whole grid for changes of
// shape such as Insert Row or a load); the oldest steps are dropped when the
// history passes its limits, so its memory stays bounded.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "sheet/text_grid.h"

namespace qarv {

class EditHistory {
  public:
    struct Limits {
        std::size_t steps = 200;
        std::size_t bytes = std::size_t{64} << 20;
    };

    EditHistory() = default;
    explicit EditHistory(Limits limits) : limits_(limits) {}

    // Runs `change` on the grid and records what it did to `area` (the whole
    // grid when none is given: for changes that move rows or reshape the
    // grid). A change that left the cells as they were is not recorded.
    // Returns whether the cells changed.
    bool record(TextGrid& grid, const std::optional<Region>& area,
                const std::function<void()>& change);
    // Typing into the current cell: keystrokes into one cell make one step
    // until the next call of endTyping() (the current cell moved, another
    // edit, a save).
    bool recordTyping(TextGrid& grid, const std::function<void()>& change);
    void endTyping() { typingOpen_ = false; }

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // Puts the cells of the last step back as they were before it and selects
    // them. Returns the region touched (the whole grid for whole steps), or
    // nothing when there is nothing to undo.
    std::optional<Region> undo(TextGrid& grid);
    std::optional<Region> redo(TextGrid& grid);

    // Whether the cells differ from the state last marked clean (opened,
    // loaded or saved). A state that can no longer be reached through undo
    // and redo counts as changed.
    bool isModified() const { return clean_ != position_; }
    void markClean();

    std::size_t stepCount() const { return steps_.size(); }
    std::size_t bytes() const { return bytes_; }

  private:
    struct Step {
        TextGrid::Snapshot before;
        TextGrid::Snapshot after;
        CellPos currentBefore, cornerBefore, currentAfter, cornerAfter;
        std::size_t bytes() const { return before.bytes() + after.bytes(); }
    };
    void push(Step step);
    void trim();

    Limits limits_;
    std::deque<Step> steps_;
    std::size_t position_ = 0;  // steps applied
    // The position whose state was last marked clean; unreachable when none.
    std::optional<std::size_t> clean_ = std::size_t{0};
    std::size_t bytes_ = 0;
    bool typingOpen_ = false;
};

}  // namespace qarv
