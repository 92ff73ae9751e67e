#pragma once

#include "core/control/actions.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace tavrine {

class InputRouter;

// A screen that takes commands while it is on top.
class CommandReceiver {
public:
    virtual ~CommandReceiver() = default;
    // True when the screen used the command.
    virtual bool receiveCommand(const Command& command) = 0;
};

// A screen's hold on the keys: while it is the newest lease still held, the router hands the
// keys to its receiver; letting it go hands them back to the lease below.
class InputLease {
public:
    ~InputLease();
    InputLease(const InputLease&) = delete;
    InputLease& operator=(const InputLease&) = delete;

private:
    friend class InputRouter;
    InputLease(InputRouter& router, CommandReceiver* receiver) : m_router(&router), m_receiver(receiver) {}
    InputRouter* m_router;
    CommandReceiver* m_receiver;
};

// Turns keys into commands by the active profile's key table and hands them to the screen on
// top. The window sees every key before any focused item does and asks the router first, so
// no focus change (a dialog that closed, a button that was clicked) can make the pedal deaf.
class InputRouter : public QObject {
    Q_OBJECT
public:
    using ProfileSource = std::function<const Settings&()>;
    explicit InputRouter(ProfileSource profile, QObject* parent = nullptr);
    ~InputRouter() override;

    // A screen comes on top. A screen that takes no commands leases with no receiver, so that
    // the screen below does not hear keys meant for it.
    std::unique_ptr<InputLease> lease(CommandReceiver* receiver);

    // A key went down where no text field or dialog takes it; true when it was used (a key
    // bound to an action is used, and so are its repeats, which do nothing).
    bool routeKey(int qtKey, bool autoRepeat);

private:
    friend class InputLease;
    void release(InputLease* lease);

    ProfileSource m_profile;
    std::vector<InputLease*> m_leases;
};

} // namespace tavrine
