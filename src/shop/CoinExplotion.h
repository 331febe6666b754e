// The coin burst of a result screen: coins scatter from a start point to a ring of scatter
// points, then fly into the coin counter; the last arrival shows the new balance and, 0.8 s
// after the coins set off for the counter, the screen moves on to its second panel. Plays once
// per screen however often it is asked for.
//
// Positions are taken in the space the objects live in: for UI objects (with a RectTransform)
// the point under their pivot on the canvas, for others their world position.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/ease.h"

class CoinExplotion : public eng::Component {
    COMPONENT(CoinExplotion)
public:
    static inline eng::Ref<CoinExplotion> Instance;

    eng::Ref<eng::Transform> startPos;  // where the coins appear
    eng::Ref<eng::Transform> endPos;    // the coin counter
    std::vector<eng::Ref<eng::Transform>> dagilma;  // scatter points, one coin each
    eng::Ref<eng::GameObject> moneyPrefab;          // the coin template
    eng::Ease easeType = eng::Ease::OutQuad;        // ease of the scatter movement
    int dagilanSayi = 0;  // coins that reached their scatter point
    int cikanSayi = 0;    // coins that reached the counter
    std::vector<eng::Ref<eng::GameObject>> moneyList;
    bool pasif = false;   // the burst has been played
    eng::Quaternion standartMoneyRotate;

    void Awake() override;
    void Start() override;

    void AddMoneyExplotion();
    void AddMoneyExplotion(eng::Transform* startPosition);

    // The point of a transform in its own space (canvas point for UI objects) and its inverse.
    static eng::Vector3 PointOf(const eng::Transform* t);
    static void SetPointOf(eng::Transform* t, const eng::Vector3& p);

private:
    void Play();
    void CountScattered();
    void CountArrived();
    eng::Routine Gather();
};
