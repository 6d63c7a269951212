// A value that many holders share through counted cells: the main cell, and a cell more for
// each thread that hands the value out by the million (a part of a layer read at once), so
// that the threads do not all count on one cell. Setting the value sets it in every cell.
// Cells are made and set on one thread, while no other hands them out.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class T>
class SharedCells {
public:
    explicit SharedCells(T value) : main_(std::make_shared<T>(std::move(value))) {}
    SharedCells(const SharedCells &) = delete;
    SharedCells &operator=(const SharedCells &) = delete;

    const std::shared_ptr<T> &main() const { return main_; }
    // A cell of its own holding the value; cells nobody else holds any more are dropped.
    std::shared_ptr<T> another()
    {
        std::erase_if(more_, [](const std::shared_ptr<T> &cell) { return cell.use_count() == 1; });
        return more_.emplace_back(std::make_shared<T>(*main_));
    }
    void set(const T &value)
    {
        *main_ = value;
        for (const std::shared_ptr<T> &cell : more_) *cell = value;
    }

private:
    std::shared_ptr<T> main_;
    std::vector<std::shared_ptr<T>> more_;
};
