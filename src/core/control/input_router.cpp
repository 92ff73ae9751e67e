/*
 * Turns keys into commands for the receiver of the newest lease, the last in m_leases. Router and
 * leases point at each other without owning, so whichever is destroyed first detaches itself from
 * the other.
 */
#include "core/control/input_router.h"

namespace tavrine {

InputLease::~InputLease()
{
    if (m_router)
        m_router->release(this);
}

InputRouter::InputRouter(ProfileSource profile, QObject* parent) : QObject(parent), m_profile(std::move(profile)) {}

InputRouter::~InputRouter()
{
    for (InputLease* lease : m_leases)
        lease->m_router = nullptr;
}

std::unique_ptr<InputLease> InputRouter::lease(CommandReceiver* receiver)
{
    std::unique_ptr<InputLease> lease(new InputLease(*this, receiver));
    m_leases.push_back(lease.get());
    return lease;
}

// Leases may end in any order; one released from the middle leaves the top unchanged.
void InputRouter::release(InputLease* lease) { std::erase(m_leases, lease); }

bool InputRouter::routeKey(int qtKey, bool autoRepeat)
{
    // A null receiver on top stops the key here; it does not fall to the lease below.
    if (m_leases.empty() || !m_leases.back()->m_receiver)
        return false;
    const std::optional<ActionTypes> action = actionForKeyName(m_profile(), keyNameForQtKey(qtKey));
    if (!action)
        return false;
    // A held pedal repeats its key: one press is one action.
    if (autoRepeat)
        return true;
    return m_leases.back()->m_receiver->receiveCommand({*action, CommandOrigin::key});
}

} // namespace tavrine
