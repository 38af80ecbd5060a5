// A word that every thread reads and writes only as one atomic access.
// Unlike std::atomic it is a trivial type, so a large table of them can live
// in pages that come zeroed from the system and are touched only when used:
// an all-zero word is a valid, empty one without any construction.
#pragma once
#include <atomic>

template <typename T>
struct RelaxedAtomic {
  static_assert(std::atomic_ref<T>::is_always_lock_free);

  T value;

  T load(std::memory_order order = std::memory_order_seq_cst) const {
    // The word is never const itself: tables are written by other threads.
    return std::atomic_ref<T>(const_cast<T&>(value)).load(order);
  }
  void store(T desired, std::memory_order order = std::memory_order_seq_cst) {
    std::atomic_ref<T>(value).store(desired, order);
  }
  T fetch_add(T operand, std::memory_order order = std::memory_order_seq_cst) {
    return std::atomic_ref<T>(value).fetch_add(operand, order);
  }
};
