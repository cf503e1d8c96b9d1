// How long the viewer waits, around its sensor actions, for the module and
// for its own acquisition worker. The module needs every one of these; a
// stand-in for it that needs none (the tests' fake library, the simulated
// module) may be given none(), so that an action runs at the speed of its
// commands.
#pragma once

struct ModuleWaits {
    // Between two looks at the acquisition worker's busy flag.
    unsigned long busyPollMs = 100;
    // After the switch-off of the worker's requests, so that it reaches the
    // worker before the action's first command.
    unsigned long settleMs = 500;
    // Between the stop and the flash write of a store.
    unsigned long flashPauseMs = 100;
    // Between the steps of the serial number's store, and after its start.
    unsigned long serialStepMs = 50;
    unsigned long serialStartedMs = 100;
    // After the reset that follows storing the engineering parameters, and
    // the configuration.
    unsigned long engineeringResetMs = 500;
    unsigned long configurationResetMs = 1000;

    static ModuleWaits none();

    // The waits every sensor action keeps; used in the GUI thread only.
    static const ModuleWaits& current();
    static void setCurrent(const ModuleWaits& waits);
};
