// The members a component shows to layouts: fields that a layout sets, operations that a button binding
// calls by name with arguments, and sequences that can be started by name. A component lists them in
// describe(); the table is built once per component.
//
// A layout reads each field's value once and gives every object built from it a copy, except for values
// that name objects (references, bindings): those point into the tree being built, so they are read anew
// for each tree.
#pragma once

#include "engine/scene/member_error.h"

#include "engine/scene/layout_value.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class LoadContext;
template <class T>
class SequenceOf;
using Sequence = SequenceOf<void>;

// How a field of type T is read from a layout value. Specialised in fields.h (and by presentation types).
template <class T>
struct FieldCodec;

// Whether a field's value names objects of the tree being built (see fields.h).
template <class T>
struct NamesObjects : std::false_type {};

// A field's value as a layout read it, kept with the layout; empty until it is first read.
using ReadValue = std::shared_ptr<const void>;

// How an operation's argument of type T is read from a binding's argument value.
template <class T>
T argumentFrom(const LayoutValue& value);
template <>
int argumentFrom<int>(const LayoutValue& value);
template <>
float argumentFrom<float>(const LayoutValue& value);
template <>
bool argumentFrom<bool>(const LayoutValue& value);
template <>
std::string argumentFrom<std::string>(const LayoutValue& value);

class Members {
 public:
  using Setter = std::function<void(const LayoutValue&, LoadContext&, ReadValue&)>;
  using Caller = std::function<void(const LayoutValue& args)>;

  template <class T>
  void field(const std::string& name, T& target) {
    setters_[name] = [&target](const LayoutValue& value, LoadContext& context, ReadValue& read) {
      if constexpr (NamesObjects<T>::value) {
        FieldCodec<T>::read(value, target, context);
      } else {
        if (!read) {
          auto first = std::make_shared<T>();
          FieldCodec<T>::read(value, *first, context);
          read = std::move(first);
        }
        target = *static_cast<const T*>(read.get());
      }
    };
  }

  // A field that every layout must set: one that leaves it out is an error naming the member.
  template <class T>
  void required(const std::string& name, T& target) {
    field(name, target);
    required_.push_back(name);
  }
  const std::vector<std::string>& requiredFields() const { return required_; }

  template <class Self, class... Args>
  void operation(const std::string& name, Self* self, void (Self::*fn)(Args...)) {
    addOperation<std::decay_t<Args>...>(name, [self, fn](auto&&... a) { (self->*fn)(a...); });
  }

  // A sequence: startable by name, and callable from a binding like an operation.
  template <class Self, class... Args>
  void sequence(const std::string& name, Self* self, Sequence (Self::*fn)(Args...)) {
    addOperation<std::decay_t<Args>...>(name, [self, fn](auto&&... a) { self->start((self->*fn)(a...)); });
  }

  bool hasField(const std::string& name) const { return setters_.count(name) > 0; }
  // Sets the field from a layout value; `read` keeps the value read, for the next object built.
  void setField(const std::string& name, const LayoutValue& value, LoadContext& context, ReadValue& read) const;
  bool hasOperation(const std::string& name) const { return callers_.count(name) > 0; }
  std::size_t operationArity(const std::string& name) const { return callers_.at(name).arity; }
  void call(const std::string& name, const LayoutValue& args) const;
  // Throws MemberError when the arguments do not fit the operation (checked at load).
  void checkArguments(const std::string& name, const LayoutValue& args) const;

 private:
  struct Operation {
    std::size_t arity;
    Caller caller;
    std::function<void(const LayoutValue&)> check;
  };

  template <class... Args, class F>
  void addOperation(const std::string& name, F invoke) {
    auto convert = [](const LayoutValue& args) {
      return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tuple<Args...>{argumentFrom<Args>(args.at(I))...};
      }
      (std::index_sequence_for<Args...>{});
    };
    callers_[name] = Operation{sizeof...(Args), [=](const LayoutValue& args) { std::apply(invoke, convert(args)); },
                               [=](const LayoutValue& args) { (void)convert(args); }};
  }

  std::map<std::string, Setter> setters_;
  std::vector<std::string> required_;
  std::map<std::string, Operation> callers_;
};

}  // namespace engine
