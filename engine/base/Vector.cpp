/*
 * Keeps Ref pointers in one aligned allocation that grows by steps. Storage calls move raw
 * pointers and leave reference counts alone; only the copy constructor retains and only clear,
 * which the destructor runs, releases.
 */
#include "engine/base/Vector.h"

#include <algorithm>
#include <cstring>

#include "engine/base/AlignedAlloc.h"
#include "engine/base/Ref.h"

namespace engine {

namespace {

Ref** allocateSlots(int n) {
    return static_cast<Ref**>(alignedMalloc(static_cast<std::size_t>(n) * sizeof(Ref*)));
}

}  // namespace

Vector::Vector(const Vector& other) : step_(other.step_) {
    // When the allocation in assign fails the count stays 0, so the loop retains nothing.
    assign(other);
    for (Ref* item : *this) item->retain();
}

Vector::~Vector() { clear(); }

int Vector::appendRaw(Ref* item) {
    if (step_ == 0) step_ = kDefaultStep;
    if (!items_ && !reserve(step_)) return -1;
    if (count_ == capacity_) {
        // With step 6, a capacity of 6 grows to 12 (6 + 7 = 13, less 13 % 6) and 12 grows to 18.
        if (!reserve(grownCapacity(step_, capacity_))) return -1;
    }
    items_[count_] = item;
    return count_++;
}

bool Vector::erase(int index) {
    if (index < 0 || index >= count_) return false;
    std::memmove(items_ + index, items_ + index + 1,
                 static_cast<std::size_t>(count_ - index - 1) * sizeof(Ref*));
    --count_;
    return true;
}

bool Vector::reserve(int n) {
    if (n <= 0) {
        freeStorage();
        return true;
    }
    if (n == capacity_) return true;
    // The old array is freed only after the new one exists, so a failure leaves the items as they
    // were.
    Ref** slots = allocateSlots(n);
    if (!slots) return false;
    if (items_)
        std::memcpy(slots, items_, static_cast<std::size_t>(std::min(n, capacity_)) * sizeof(Ref*));
    alignedFree(items_);
    items_ = slots;
    capacity_ = n;
    count_ = std::min(count_, n);
    return true;
}

void Vector::clear() {
    for (int i = 0; i < count_; ++i) items_[i]->release();
    freeStorage();
}

void Vector::freeStorage() {
    alignedFree(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

void Vector::assign(const Vector& other) {
    // Going on would free the very items to be copied.
    if (&other == this) return;
    freeStorage();
    step_ = other.step_;
    flag_ = other.flag_;
    if (other.capacity_ == 0) return;
    items_ = allocateSlots(other.capacity_);
    if (!items_) return;
    capacity_ = other.capacity_;
    count_ = other.count_;
    std::memcpy(items_, other.items_, static_cast<std::size_t>(count_) * sizeof(Ref*));
}

}  // namespace engine
