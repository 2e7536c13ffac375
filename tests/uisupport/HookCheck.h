#pragma once

#include <QStringList>
#include <cstddef>

// Which members of a hooks struct (an aggregate of std::function members) are left empty,
// found without naming the members: a hook added later is checked as well.
namespace HookCheck {

namespace detail {

struct AnyHook
{
    template <typename T> operator T() const; // only named in unevaluated checks
};

template <typename T, typename... Given> constexpr std::size_t memberCount()
{
    if constexpr (requires { T{Given{}..., AnyHook{}}; })
        return memberCount<T, Given..., AnyHook>();
    else
        return sizeof...(Given);
}

} // namespace detail

// The positions (0-based) of the empty members.
template <typename Hooks> QList<int> emptyMembers(const Hooks& hooks)
{
    constexpr std::size_t count = detail::memberCount<Hooks>();
    static_assert(count >= 1 && count <= 8, "extend the bindings below");
    QList<int> empty;
    int position = 0;
    auto check = [&](const auto&... member) {
        ((member ? void() : void(empty << position), ++position), ...);
    };
    if constexpr (count == 1) {
        const auto& [a] = hooks;
        check(a);
    } else if constexpr (count == 2) {
        const auto& [a, b] = hooks;
        check(a, b);
    } else if constexpr (count == 3) {
        const auto& [a, b, c] = hooks;
        check(a, b, c);
    } else if constexpr (count == 4) {
        const auto& [a, b, c, d] = hooks;
        check(a, b, c, d);
    } else if constexpr (count == 5) {
        const auto& [a, b, c, d, e] = hooks;
        check(a, b, c, d, e);
    } else if constexpr (count == 6) {
        const auto& [a, b, c, d, e, f] = hooks;
        check(a, b, c, d, e, f);
    } else if constexpr (count == 7) {
        const auto& [a, b, c, d, e, f, g] = hooks;
        check(a, b, c, d, e, f, g);
    } else {
        const auto& [a, b, c, d, e, f, g, h] = hooks;
        check(a, b, c, d, e, f, g, h);
    }
    return empty;
}

} // namespace HookCheck
