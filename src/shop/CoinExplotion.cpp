/*
 * Play takes one coin per scatter point from the instance ring and starts its scatter tween. Each
 * finished tween is counted, and the last one starts Gather, which waits, sends the coins to the
 * counter and later opens the second panel. Arrivals are counted separately, and the last switches
 * the coins off and refreshes the balance text. Both counts are compared with the size of
 * moneyList, so the list must not change once the burst is under way.
 */
#include "shop/CoinExplotion.h"

#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "platform/audio.h"
#include "platform/instance_ring.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;

REFLECT(CoinExplotion, "CoinExplotion") {
    REFLECT_FIELDS(startPos, endPos, dagilma, moneyPrefab, easeType);
    // The cast picks the overload without arguments, since the bare name would be ambiguous.
    r.method("AddMoneyExplotion", static_cast<void (CoinExplotion::*)()>(&CoinExplotion::AddMoneyExplotion));
}

Vector3 CoinExplotion::PointOf(const Transform* t) {
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt->localToCanvas().MultiplyPoint({0, 0, 0});
    return t->position();
}

void CoinExplotion::SetPointOf(Transform* t, const Vector3& p) {
    auto* rt = t->gameObject()->GetComponent<RectTransform>();
    if (!rt) {
        t->SetPosition(p);
        return;
    }
    // The pivot sits at the reference point of the anchors plus anchoredPosition, in the
    // parent's local space (its pivot is the origin).
    Rect parent;
    // Brings p into the space the anchors are measured in: the parent's local space, or the canvas
    // itself, with its corner at zero, for an object directly under it.
    Vector3 local = p;
    if (RectTransform* pr = rt->parentRect()) {
        parent = pr->rect();
        local = pr->localToCanvas().inverse().MultiplyPoint(p);
    } else if (Canvas* c = rt->canvas()) {
        const Vector2 size = c->size();
        parent = Rect{0, 0, size.x, size.y};
    }
    const Vector2 amin{parent.x + rt->anchorMin.x * parent.width, parent.y + rt->anchorMin.y * parent.height};
    const Vector2 amax{parent.x + rt->anchorMax.x * parent.width, parent.y + rt->anchorMax.y * parent.height};
    // With a parent rect of 800 by 600 from (0, 0) and both anchors at 0.5, the reference is (400,
    // 300) whatever the pivot, so p = (500, 350) gives anchoredPosition (100, 50).
    const Vector2 ref{amin.x + (amax.x - amin.x) * rt->pivot.x, amin.y + (amax.y - amin.y) * rt->pivot.y};
    rt->anchoredPosition = {local.x - ref.x, local.y - ref.y};
}

void CoinExplotion::Awake() {
    Instance = this;
    moneyList.clear();
}

void CoinExplotion::Start() {
    if (!moneyPrefab) return;
    // Kept because coins are turned during the scatter: Play resets each coin to it and Gather
    // turns them back to it.
    standartMoneyRotate = moneyPrefab->transform()->rotation();
    // The burst's coins are made with the scene, one per scatter point, and switched off when
    // they arrive: paying a level allocates nothing.
    world()->Get<InstanceRings>().Prepare(moneyPrefab.get(), static_cast<int>(dagilma.size()));
    moneyList.reserve(dagilma.size());
    if (startPos) startPos->ReserveChildren(static_cast<int>(dagilma.size()));
}

void CoinExplotion::AddMoneyExplotion() {
    if (pasif) return;
    Play();
}

void CoinExplotion::AddMoneyExplotion(Transform* startPosition) {
    if (pasif) return;
    if (startPosition && startPos) {
        // The ring keeps its shape around the new start.
        const Vector3 offset = PointOf(startPosition) - PointOf(startPos.get());
        for (const auto& d : dagilma)
            if (d) SetPointOf(d.get(), PointOf(d.get()) + offset);
        SetPointOf(startPos.get(), PointOf(startPosition));
    }
    Play();
}

void CoinExplotion::Play() {
    // Set before the early returns below, so any later request is ignored by both overloads.
    pasif = true;
    // Whoever asks for the burst has just paid the level's earnings.
    if (auto* ui = Tolvane::Manager::UIManager::Instance.get()) ui->LevelEndPaid();
    if (!startPos || !moneyPrefab) return;
    const Vector3 from = PointOf(startPos.get());
    for (const auto& d : dagilma) {
        if (!d) continue;
        GameObject* coin = world()->Get<InstanceRings>().Take(moneyPrefab.get(), startPos.get());
        if (!coin) continue;
        Transform* t = coin->transform();
        t->SetRotation(standartMoneyRotate);
        SetPointOf(t, from);
        moneyList.push_back(coin);
        const Vector3 to = PointOf(d.get());
        Tweens::To(t, [t] { return PointOf(t); }, [t](Vector3 p) { SetPointOf(t, p); }, to, Random::Range(0.3f, 0.5f))
            .SetEase(easeType)
            .OnComplete([this] { CountScattered(); });
        Tweens::To(t, [t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, d->rotation(), 0.3f)
            .SetEase(Ease::Linear);
    }
    // Without coins no scatter tween would ever finish, so Gather starts here and the second panel
    // still opens.
    if (moneyList.empty()) StartRoutine(Gather());
}

void CoinExplotion::CountScattered() {
    ++dagilanSayi;
    // Scatter tweens last at least 0.3 s, so Play has filled the list before the first count is
    // compared.
    if (dagilanSayi == static_cast<int>(moneyList.size())) StartRoutine(Gather());
}

Routine CoinExplotion::Gather() {
    co_await WaitForSeconds(0.4f);
    const Vector3 to = endPos ? PointOf(endPos.get()) : Vector3();
    for (const auto& coin : moneyList) {
        if (!coin) continue;
        Transform* t = coin->transform();
        Tweens::To(t, [t] { return PointOf(t); }, [t](Vector3 p) { SetPointOf(t, p); }, to, Random::Range(0.5f, 0.7f))
            .SetEase(Ease::Linear)
            .OnComplete([this] { CountArrived(); });
        Tweens::To(t, [t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, standartMoneyRotate, 0.4f)
            .SetEase(Ease::Linear);
    }
    // Longer than the slowest flight of 0.7 s, so the coins have time to land before the panel
    // changes.
    co_await WaitForSeconds(0.8f);
    if (auto* ui = Tolvane::Manager::UIManager::Instance.get()) ui->OpenSecondUI();
}

void CoinExplotion::CountArrived() {
    ++cikanSayi;
    // The pitch climbs with the arrivals and wraps every five coins: 1, 2, 3, 4, 0, then 1 again.
    Sound::Play(Tolvane::Sounds::Coin, Sound::Semitones(static_cast<float>(cikanSayi % 5)));
    // Coins stay visible at the counter until the last one lands, then all vanish together.
    if (cikanSayi != static_cast<int>(moneyList.size())) return;
    for (const auto& coin : moneyList)
        if (coin) coin->SetActive(false);
    if (auto* win = Tolvane::UI::WinUI::Instance.get(); win && win->_coinBarText)
        win->_coinBarText->text = std::to_string(Prefs().GetInt(Tolvane::Keys::Coin));
}
