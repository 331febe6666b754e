// The leaderboard after a won level. It is not connected to any server: the other rows carry
// random names and flags from lists set in the scene, and the player's rank is kept in the
// progress store ("PlayerSira", starting at 5000). After a win the player's row climbs the
// list (new rows slide in above it while the rank counts down); the next button leads to the
// next level or to the new-weapon reward screen.
//
// Rows are children of `startParent`, top row first. There is no layout group in the UI
// toolkit, so the board stacks the rows itself every frame: each row takes its height times
// its y scale plus `rowGap`, so a row growing in pushes the ones below it down smoothly, and
// only the first `visibleRows` rows are shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace eng {
class Text;
class Image;
class Sprite;
class RectTransform;
}  // namespace eng

class SiralamaKontrol;

class LeaderBoard : public eng::Component {
    COMPONENT(LeaderBoard)
public:
    static inline eng::Ref<LeaderBoard> Instance;

    eng::Ref<eng::Transform> startParent;          // the list; rows are its children
    eng::Ref<eng::Transform> playerWaitingParent;  // holds the player's row above the list while it climbs
    eng::Ref<eng::GameObject> obj;                 // row template (SiralamaKontrol and an image)
    eng::Ref<eng::GameObject> leaderCanvas;        // the panel
    std::vector<eng::Ref<eng::GameObject>> scaledObject;  // rows growing in
    float kaymaHizi = 6.0f;                        // growth of new rows, scale units per second
    std::vector<std::string> isimListesi;          // names of the other rows
    std::vector<std::shared_ptr<eng::Sprite>> bayrakListesi;  // flags, indexed as FlagIndexForLanguage says
    std::shared_ptr<eng::Sprite> playerHolder;     // background of the player's row
    eng::Ref<eng::GameObject> playerObject;
    eng::Ref<eng::GameObject> nextButton;
    int temp = 0;            // places to climb this time
    int playerSira = 0;      // rank before the climb
    int listUpNum = 0;       // final-stage dummies that died this level
    int siraSayisi = 0;      // rank of the next row to create
    int playerYeniSira = 0;  // rank after the climb
    int childNumber = 0;
    bool textSay = false;    // the rank counter runs
    float startCount = 0.0f, endCount = 0.0f;
    eng::Ref<eng::Text> playerSiraText;
    eng::Ref<eng::Image> playerBayrakImage;
    float speed = 25.0f;     // rank counter, ranks per second
    eng::Ref<eng::GameObject> beforeLeaderCanvas;
    float leaderBoardDelay = 0.0f;
    eng::Ref<eng::Text> manKilledText, bonusText, levelReachedText, totalText;
    int manKilledAmount = 0;  // enemies of any kind killed in this run
    int bonusAmount = 0;
    int levelReachedAmount = 0, totalAmount = 0;
    int totalAmountToWrite = 0, manKilledAmountToWrite = 0, bonusAmountToWrite = 0, levelReachedAmountToWrite = 0;
    bool leaderBoardOpened = false;
    bool keepClose = false;
    eng::Ref<eng::GameObject> scoreNextButton;
    // Stacking of the rows (see the file comment).
    float rowGap = 12.0f;
    int visibleRows = 8;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void LeaderBoardOn();
    void NextButton();
    void CloseLeaderBoard();
    void setTexts();

    // Places climbed for the number of final-stage dummies that died (at most kMostPlaces).
    static int PlacesToClimb(int deadDummies);
    static constexpr int kMostPlaces = 50;
    static constexpr int kRowCopies = 8 + kMostPlaces;  // rows made with the scene
    // Index into bayrakListesi of the flag for a system language code ("tr", "de", ...).
    static int FlagIndexForLanguage(std::string_view language);
    // Random entries of the lists for the other rows, never the one drawn just before (null
    // for an empty list).
    const std::string* RandomName();
    std::shared_ptr<eng::Sprite> RandomFlag();

private:
    eng::Routine OpeningSequence();
    eng::Routine Climb(int places, float startDelay);
    SiralamaKontrol* NewRow();
    void PlacePlayerRow(int rank);
    void StackRows();

    eng::Ref<SiralamaKontrol> playerRow_;
    int lastName_ = -1, lastFlag_ = -1;
};
