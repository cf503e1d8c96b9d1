#pragma once
// A few point targets that move to and fro along the range axis.
#include <QVector>

class KeyTable;

class TargetScene
{
public:
    struct Target {
        float range, velocity, signal, timeOfArrival;
    };
    static constexpr int maxTargets = 20;
    static constexpr float frameSeconds = 0.1f;  // one list per host poll cycle

    TargetScene();
    // Advances the scene by one frame and returns the targets of that frame.
    QVector<Target> nextFrame();
    void registerKeys(KeyTable& keys);

private:
    void place();

    quint32 m_count = 3;
    QVector<float> m_range, m_velocity;
};
