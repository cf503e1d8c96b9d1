/*
 * Advances point targets by one fixed step per nextFrame call, however much time has really
 * passed, and turns them round at ranges 1 and 45.
 */
#include "TargetScene.h"

#include "KeyTable.h"

#include <cmath>

namespace {
constexpr float nearest = 1.0f;
constexpr float farthest = 45.0f;
}

TargetScene::TargetScene()
{
    place();
}

void TargetScene::place()
{
    m_range.resize(maxTargets);
    m_velocity.resize(maxTargets);
    for (int i = 0; i < maxTargets; ++i) {
        // Starts run from 4 to 42, so all 20 lie within the limits. Directions alternate: target 0
        // approaches at 0.8, target 1 recedes at 1.1.
        m_range[i] = 4.0f + 2.0f * float(i);
        m_velocity[i] = (i % 2 ? 1.0f : -1.0f) * (0.8f + 0.3f * float(i));
    }
}

QVector<TargetScene::Target> TargetScene::nextFrame()
{
    QVector<Target> out;
    for (int i = 0; i < int(m_count); ++i) {
        float r = m_range[i] + m_velocity[i] * frameSeconds;
        if (r < nearest || r > farthest) {
            m_velocity[i] = -m_velocity[i];
            // Mirrors the overshoot: 0.95 becomes 1.05. The fastest target moves 0.65 per frame,
            // so one reflection is enough.
            r = r < nearest ? 2 * nearest - r : 2 * farthest - r;
        }
        m_range[i] = r;
        const float v = m_velocity[i];
        const float signal = 90.0f - 20.0f * std::log10(r);
        const float toa = v < 0 ? r / -v : 0.0f;
        out.append(Target{r, v, signal, toa});
    }
    return out;
}

void TargetScene::registerKeys(KeyTable& keys)
{
    keys.add(QStringLiteral("targets"), [this] { return QString::number(m_count); },
             [this](const QString& text) {
                 qint64 n;
                 if (!KeyTable::parseInt(text, 0, maxTargets, &n))
                     return QStringLiteral("expected a count 0..%1").arg(maxTargets);
                 m_count = quint32(n);
                 // Setting the count, even to its old value, restarts every target.
                 place();
                 return QString();
             });
}
