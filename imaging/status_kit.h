#pragma once

// The process-wide status and the shapes nearly every wrapper method takes.
// Each shape makes one call through the routine table, stores its status in
// LastStatus and answers by the library's convention, so a new method is one
// line naming the routine and its arguments in the platform's order:
//
//   bool SetColor(ARGB color)  { return Act(Flat().GdipSetSolidFillColor, SolidFillHandle, color); }
//   ARGB GetColor() const      { return Get(Flat().GdipGetSolidFillColor, SolidFillHandle); }
//   bool Create(ARGB color)    { return CreateInto(*this, SolidFillHandle, Flat().GdipCreateSolidFill, color); }
//   bool Delete()              { return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteBrush); }
//
// Handles (void*) given for an object parameter are cast to the routine's
// own handle type; every other argument converts as in a plain call.

#include "imaging_types.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quillory {

// The status of the last platform call any imaging object made, or 2
// (InvalidParameter) when the library refused an argument itself. 0 at start;
// nothing resets it.
extern std::int32_t LastStatus;

// Every status the library records goes through here, so no operation can
// forget it and one breakpoint sees every failure. Returns `status`.
GpStatus StoreStatus(GpStatus status);

// Records the library's own refusal of an argument (InvalidParameter), made
// before any platform call. Returns false for the caller to return.
bool RefuseArgument();

namespace kit {

// An argument as the routine's parameter takes it: a Handle becomes the
// routine's handle type, anything else converts implicitly.
template <typename Parameter, typename Argument> Parameter Pass(Argument&& argument)
{
    if constexpr (std::is_same_v<std::decay_t<Argument>, Handle> && std::is_pointer_v<Parameter>)
        return static_cast<Parameter>(argument);
    else
        return std::forward<Argument>(argument);
}

// The pointee of a routine's last parameter: what a getter reads out, or the
// handle a creation writes.
template <typename... Parameters>
using Output = std::remove_pointer_t<std::tuple_element_t<sizeof...(Parameters) - 1, std::tuple<Parameters...>>>;

} // namespace kit

// Calls `routine` with `arguments`, stores its status and returns it, for
// the operations whose answer is the status itself.
template <typename... Parameters, typename... Arguments>
GpStatus StatusOf(GpStatus (*routine)(Parameters...), Arguments&&... arguments)
{
    return StoreStatus(routine(kit::Pass<Parameters>(std::forward<Arguments>(arguments))...));
}

// Calls `routine` with `arguments` and stores its status; true for Ok.
template <typename... Parameters, typename... Arguments>
bool Act(GpStatus (*routine)(Parameters...), Arguments&&... arguments)
{
    return StatusOf(routine, std::forward<Arguments>(arguments)...) == Ok;
}

// Calls `routine` with `arguments` and returns its status without storing it:
// the steps of a several-call operation whose statuses must not replace the
// one that decides its answer (a clean-up after a failure, a best-effort copy).
template <typename... Parameters, typename... Arguments>
GpStatus Unrecorded(GpStatus (*routine)(Parameters...), Arguments&&... arguments)
{
    return routine(kit::Pass<Parameters>(std::forward<Arguments>(arguments))...);
}

// Calls `routine` with `arguments` and the address of a zeroed local as its
// last parameter and stores the status. The value read out on success; 0
// (the zero value) on failure, even when the platform wrote something.
template <typename... Parameters, typename... Arguments>
kit::Output<Parameters...> Get(GpStatus (*routine)(Parameters...), Arguments&&... arguments)
{
    kit::Output<Parameters...> value{};
    if (!Act(routine, std::forward<Arguments>(arguments)..., &value))
        return {};
    return value;
}

// Calls a creating `routine` with `arguments` and, as its last parameter, the
// address of a local holding `held` (the handle `owner` holds now), stores the
// status and hands whatever the local holds afterwards to
// owner.SetNativeHandle, whatever the status: a handle the platform wrote is
// taken, and a platform that wrote nothing leaves `held`. The handle held
// before is never released here. True for Ok.
template <typename Owner, typename... Parameters, typename... Arguments>
bool CreateInto(Owner& owner, Handle held, GpStatus (*routine)(Parameters...), Arguments&&... arguments)
{
    auto created = static_cast<kit::Output<Parameters...>>(held);
    const bool succeeded = Act(routine, std::forward<Arguments>(arguments)..., &created);
    owner.SetNativeHandle(created);
    return succeeded;
}

// Releases `held` with `routine` and empties `owner` whatever the platform
// answered. False without any call when `held` is null (LastStatus untouched).
template <typename Owner, typename Object> bool ReleaseFrom(Owner& owner, Handle held, GpStatus (*routine)(Object))
{
    if (!held)
        return false;
    const bool succeeded = Act(routine, held);
    owner.SetNativeHandle(nullptr);
    return succeeded;
}

} // namespace quillory
