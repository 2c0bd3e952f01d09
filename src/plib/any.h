// A small tagged value: nothing, a bool, a 64-bit integer, a float, a text,
// an array or an object of named values, or any other copyable object behind
// a polymorphic holder. Menu items carry one for their callbacks and the battle
// configuration keeps each of its values as one.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace any {

class CAny;

namespace detail {

template <class T>
class any_body_t;

// The holder base: owners free through the virtual destructor and copy
// through clone, never knowing the held type.
template <>
class any_body_t<void> {
 public:
  any_body_t() = default;
  any_body_t(const any_body_t&) = delete;
  any_body_t& operator=(const any_body_t&) = delete;
  virtual ~any_body_t() = default;
  virtual any_body_t* clone() const = 0;
  // The held type's name as the run-time type information spells it.
  virtual const char* type_name() const noexcept = 0;
};

template <class T>
class any_body_t final : public any_body_t<void> {
  static_assert(std::is_copy_constructible_v<T>, "a user value must be copyable");

 public:
  template <class... Args>
  explicit any_body_t(Args&&... args) : value_(std::forward<Args>(args)...) {}

  any_body_t<void>* clone() const override { return new any_body_t(value_); }
  const char* type_name() const noexcept override { return typeid(T).name(); }

  T& value() noexcept { return value_; }
  const T& value() const noexcept { return value_; }

 private:
  T value_;
};

// Integers of any width (and enumerations, through their underlying type)
// become kind 2 or 3 by signedness; bool has a kind of its own.
template <class T>
concept integer_like = (std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>;

// Types without a kind of their own (and not taken as text) become user
// values; double and long double among them, as there is no double kind.
template <class T>
concept user_type =
    !std::same_as<T, CAny> && !std::same_as<T, bool> && !integer_like<T> && !std::same_as<T, float> &&
    !std::same_as<T, double> && !std::same_as<T, long double> && !std::same_as<T, std::nullptr_t> &&
    !std::is_convertible_v<T, std::string_view> && !std::same_as<T, std::vector<CAny>> &&
    !std::same_as<T, std::unordered_map<std::string, CAny>>;

}  // namespace detail

class CAny {
 public:
  enum class kind_t : uint32_t {
    empty = 0,
    boolean = 1,
    int64 = 2,
    uint64 = 3,
    float32 = 4,
    string = 5,
    array = 6,
    object = 7,
    user = 8,
  };
  using array_t = std::vector<CAny>;
  using object_t = std::unordered_map<std::string, CAny>;

  CAny() noexcept : kind_(kind_t::empty) { payload_.bits = 0; }
  CAny(bool value) noexcept : kind_(kind_t::boolean) {  // NOLINT: values convert implicitly
    payload_.bits = 0;
    payload_.b = value;
  }
  template <detail::integer_like T>
  CAny(T value) noexcept {  // NOLINT
    if constexpr (std::is_enum_v<T>) {
      using U = std::underlying_type_t<T>;
      set_integer(static_cast<U>(value));
    } else {
      set_integer(value);
    }
  }
  CAny(float value) noexcept : kind_(kind_t::float32) {  // NOLINT
    payload_.bits = 0;
    payload_.f = value;
  }
  // There is no double kind: doubles travel as user values.
  CAny(double value);       // NOLINT
  CAny(long double value);  // NOLINT
  CAny(const char* text);   // NOLINT: a null pointer gives the empty text
  CAny(std::string_view text);
  CAny(std::string text);  // NOLINT
  CAny(array_t values);    // NOLINT
  CAny(object_t values);   // NOLINT

  // Any other copyable object, held behind an any_body_t of its type.
  template <class T, detail::user_type D = std::remove_cvref_t<T>>
  explicit CAny(T&& value) : kind_(kind_t::user) {
    payload_.body = new detail::any_body_t<D>(std::forward<T>(value));
  }

  CAny(const CAny& other);
  CAny(CAny&& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
    other.kind_ = kind_t::empty;
    other.payload_.bits = 0;
  }
  CAny& operator=(const CAny& other) {
    CAny copy(other);
    swap(copy);
    return *this;
  }
  // Swaps the payload in; the old one is freed with the source's destruction.
  CAny& operator=(CAny&& other) noexcept {
    CAny taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~CAny() { release(); }

  void swap(CAny& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(payload_, other.payload_);
  }

  kind_t kind() const noexcept { return kind_; }
  bool empty() const noexcept { return kind_ == kind_t::empty; }

  // Direct reads; each gives 0, false or null when the kind differs.
  bool bool_value() const noexcept { return kind_ == kind_t::boolean && payload_.b; }
  // Kinds 2 and 3 both: the payload's 64 bits.
  int64_t int64_value() const noexcept { return is_integer() ? payload_.i : 0; }
  uint64_t uint64_value() const noexcept { return is_integer() ? payload_.u : 0; }
  float float_value() const noexcept { return kind_ == kind_t::float32 ? payload_.f : 0.0f; }
  bool is_integer() const noexcept { return kind_ == kind_t::int64 || kind_ == kind_t::uint64; }
  const std::string* string_value() const noexcept { return kind_ == kind_t::string ? payload_.s : nullptr; }
  const array_t* array_value() const noexcept { return kind_ == kind_t::array ? payload_.a : nullptr; }
  array_t* array_value() noexcept { return kind_ == kind_t::array ? payload_.a : nullptr; }
  const object_t* object_value() const noexcept { return kind_ == kind_t::object ? payload_.o : nullptr; }
  object_t* object_value() noexcept { return kind_ == kind_t::object ? payload_.o : nullptr; }
  const detail::any_body_t<void>* body() const noexcept {
    return kind_ == kind_t::user ? payload_.body : nullptr;
  }

  // The held object when this is a user value of exactly type T, else null.
  template <class T>
  const T* get_if() const noexcept {
    if (kind_ != kind_t::user) return nullptr;
    auto* holder = dynamic_cast<const detail::any_body_t<T>*>(payload_.body);
    return holder ? &holder->value() : nullptr;
  }
  template <class T>
  T* get_if() noexcept {
    return const_cast<T*>(std::as_const(*this).get_if<T>());
  }

  // Conversions; the source is left as it is. Values that have no meaning in
  // the target kind come back as unchanged copies.
  CAny to_bool() const;
  CAny to_int64() const;
  CAny to_float() const;
  // Kind 8 holding a double.
  CAny to_double() const;

  // The element named key of an object; otherwise one shared empty value.
  const CAny& find(const std::string& key) const;

  friend std::ostream& operator<<(std::ostream& os, const CAny& value);

 private:
  union payload_t {
    uint64_t bits;
    bool b;
    int64_t i;
    uint64_t u;
    float f;
    std::string* s;
    array_t* a;
    object_t* o;
    detail::any_body_t<void>* body;
  };

  template <class I>
  void set_integer(I value) noexcept {
    if constexpr (std::is_signed_v<I>) {
      kind_ = kind_t::int64;
      payload_.i = static_cast<int64_t>(value);
    } else {
      kind_ = kind_t::uint64;
      payload_.u = static_cast<uint64_t>(value);
    }
  }
  void release() noexcept;

  kind_t kind_;
  payload_t payload_;
};

std::ostream& operator<<(std::ostream& os, const CAny& value);

// The held type's name as the text form writes it, e.g. "std::pair<X,bool>".
std::string user_type_name(const detail::any_body_t<void>& body);

}  // namespace any
