/*
 * Records grid changes as steps holding snapshots from before and after each change, and walks
 * through them for undo and redo. record takes a snapshot on each side of a change and passes a
 * changed step to push, which drops the undone steps and then calls trim. recordTyping instead
 * extends the last step while typing stays in one cell. position_ counts the applied steps, so
 * steps_[position_ - 1] is the one undo reverts. clean_ is the position last marked clean; it is
 * reset or shifted whenever the steps it refers to are dropped.
 */
#include "sheet/edit_history.h"

namespace qarv {

bool EditHistory::record(TextGrid& grid, const std::optional<Region>& area,
                         const std::function<void()>& change) {
    // Any recorded change closes a typing run, so the next keystroke starts a new step.
    typingOpen_ = false;
    Step step;
    step.currentBefore = grid.currentCell();
    step.cornerBefore = grid.selectionCorner();
    step.before = area ? grid.snapshot(*area) : grid.wholeSnapshot();
    change();
    step.after = area ? grid.snapshot(*area) : grid.wholeSnapshot();
    step.currentAfter = grid.currentCell();
    step.cornerAfter = grid.selectionCorner();
    // An unchanged result is never pushed, so the undone steps survive and the clean mark keeps
    // its meaning.
    if (step.before == step.after) return false;
    push(std::move(step));
    return true;
}

bool EditHistory::recordTyping(TextGrid& grid, const std::function<void()>& change) {
    const CellPos cell = grid.currentCell();
    const Region area{cell.row, cell.column, cell.row, cell.column};
    // Merging needs an open run, no undone steps after the last one, and a last step that covers
    // exactly this cell; moving to another cell gives a different region and so a new step.
    const bool merge = typingOpen_ && position_ == steps_.size() && position_ > 0 &&
                       steps_.back().after.region == area && !steps_.back().after.whole;
    if (!merge) {
        const bool changed = record(grid, area, change);
        typingOpen_ = changed;
        return changed;
    }
    Step& step = steps_.back();
    const TextGrid::Snapshot previous = step.after;
    change();
    step.after = grid.snapshot(area);
    if (step.after == previous) return false;
    // bytes_ gains only the difference between the step's old end snapshot and its new one.
    bytes_ = bytes_ - previous.bytes() + step.after.bytes();
    step.currentAfter = grid.currentCell();
    step.cornerAfter = grid.selectionCorner();
    // The state marked clean was the step's old end, which no longer exists.
    if (clean_ == position_) clean_.reset();
    if (step.before == step.after) {
        // Typed and erased again: the cell is as it was before the step.
        bytes_ -= step.bytes();
        // With the step gone, position_ is back where it was before the step, so a clean mark set
        // there makes the grid unmodified again.
        steps_.pop_back();
        --position_;
        typingOpen_ = false;
    }
    // True even when the step vanished, since this call did change the cell.
    return true;
}

std::optional<Region> EditHistory::undo(TextGrid& grid) {
    typingOpen_ = false;
    if (!canUndo()) return std::nullopt;
    // Pre-decrement: the step undone is the last one applied, and afterwards it counts as not
    // applied.
    const Step& step = steps_[--position_];
    grid.restore(step.before);
    grid.setCurrentCell(step.currentBefore);
    grid.setSelectionCorner(step.cornerBefore);
    return step.before.region;
}

std::optional<Region> EditHistory::redo(TextGrid& grid) {
    typingOpen_ = false;
    if (!canRedo()) return std::nullopt;
    const Step& step = steps_[position_++];
    grid.restore(step.after);
    grid.setCurrentCell(step.currentAfter);
    grid.setSelectionCorner(step.cornerAfter);
    return step.after.region;
}

void EditHistory::markClean() {
    typingOpen_ = false;
    clean_ = position_;
}

void EditHistory::push(Step step) {
    // A new change ends the steps that were undone.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
    // A clean state beyond the dropped steps can no longer be reached, so isModified stays true
    // until the next markClean.
    if (clean_ && *clean_ > position_) clean_.reset();
    bytes_ += step.bytes();
    steps_.push_back(std::move(step));
    ++position_;
    trim();
}

void EditHistory::trim() {
    // One step, the one just pushed, is always kept, even when it alone passes the byte limit.
    while (steps_.size() > 1 && (steps_.size() > limits_.steps || bytes_ > limits_.bytes)) {
        bytes_ -= steps_.front().bytes();
        steps_.pop_front();
        --position_;
        if (clean_) {
            // The clean state lay before the dropped step and cannot be reached any more.
            if (*clean_ == 0) {
                clean_.reset();
            } else {
                --*clean_;
            }
        }
    }
}

}  // namespace qarv
