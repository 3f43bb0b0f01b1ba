#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velotra::platform {

/// What table and collection cells share: a content view that fills the
/// cell, the reuse identifier it was registered under, and the reuse hook.
///
/// Cells are made in two phases: the registered factory makes the object,
/// then the table or collection view gives it its identifier and content view
/// and calls initialize(), where subclasses build their subviews.
class VELOTRAPLATFORM_EXPORT ReusableCell : public View {
public:
    ReusableCell() = default;
    ~ReusableCell() override;

    /// The view that a cell's content goes into; it always fills the cell.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    /// Runs when the cell is taken from the reuse pool for another row, never
    /// on a new cell. The base clears the selection and highlight;
    /// subclasses call it first.
    virtual void prepareForReuse();

    /// Second construction phase: the content view exists. Does nothing by default.
    virtual void initialize() {}

    void setFrame(Rect frame) override;
    void setBounds(Rect bounds) override;

    /// A cell of class T made outside a table or collection view, installed
    /// under `reuseIdentifier`.
    template <class T>
    static std::shared_ptr<T> make(const std::string& reuseIdentifier = {}) {
        auto cell = std::make_shared<T>();
        cell->install(reuseIdentifier);
        return cell;
    }

    /// Gives a new cell its identifier and content view, then initialize().
    /// Called once by the view that made the cell; later calls do nothing.
    void install(const std::string& reuseIdentifier);

    /// The cell left the screen for the reuse pool: the images its image views
    /// still wait for are cancelled (one that waits for a place among the
    /// image transfers is never sent). Called by the reuse pool.
    void didLeaveScreen();

private:
    std::shared_ptr<View> contentView_;
    std::string reuseIdentifier_;
    bool selected_ = false;
    bool highlighted_ = false;
};

/// Cells by reuse identifier: the factory each identifier was registered
/// with, and the cells scrolled out, waiting to be reused.
template <class Cell>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }
    bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) != 0; }

    /// A pooled cell (prepared for reuse) or a new one; null when nothing is
    /// registered under `identifier` or its factory made nothing.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto pooled = pool_.find(identifier);
        if (pooled != pool_.end() && !pooled->second.empty()) {
            auto cell = std::move(pooled->second.back());
            pooled->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = factories_.find(identifier);
        if (factory == factories_.end() || !factory->second) return nullptr;
        auto cell = factory->second();
        if (cell) cell->install(identifier);
        return cell;
    }

    void recycle(std::shared_ptr<Cell> cell) {
        cell->didLeaveScreen();
        pool_[cell->reuseIdentifier()].push_back(std::move(cell));
    }

    std::size_t pooledCount() const {
        std::size_t n = 0;
        for (const auto& [id, cells] : pool_) n += cells.size();
        return n;
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
};

}  // namespace velotra::platform
