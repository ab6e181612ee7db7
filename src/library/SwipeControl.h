#pragma once
// Turns horizontal drags (mouse or touch) inside a screen area into a continuous position along a
// row of items that glides and snaps to whole items. The item snapped to is the preference "cv":
// any component that writes "cv" moves the row.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

class SwipeControl : public platform::Component {
public:
    static void Describe(platform::TypeInfo<SwipeControl>& t);

    bool controlEnabled = true;
    bool skipAutoSetup = false;
    bool allowInput = true;
    bool clickEdgeToSwitch = true;
    float partWidth = 0;   // pixels per item
    float partFactor = 1;  // 1 / partWidth
    int startValue = 0;
    int currentValue = 0;
    int maxValue = 0;
    // Screen areas in pixels, origin at the top left.
    platform::Rect mouseRect;
    platform::Rect leftEdgeRectForClickSwitch;
    platform::Rect rightEdgeRectForClickSwitch;
    // Input positions are mapped through its inverse.
    platform::Matrix4x4 matrix = platform::Matrix4x4::identity;
    bool touched = false;
    std::array<int, 5> fingerStartArea{};
    int mouseStartArea = 0;
    float smoothValue = 0;
    float smoothStartPos = 0;
    float smoothDragOffset = 0.2f;
    // The last five positions, newest first.
    std::array<float, 5> prevSmoothValue{};
    float realtimeStamp = 0;
    float xVelocity = 0;
    float maxSpeed = 20;
    platform::Vector2 mStartPos;
    platform::Vector2 pos;
    platform::Vector2 tPos;
    bool debug = false;

    void Setup();
    void SetMouseRect(const platform::Rect& rect) { mouseRect = rect; }
    void CalculateEdgeRectsFromMouseRect() { CalculateEdgeRectsFromMouseRect(mouseRect); }
    void CalculateEdgeRectsFromMouseRect(const platform::Rect& rect);
    void SetEdgeRects(const platform::Rect& leftRect, const platform::Rect& rightRect);
    template <std::size_t N>
    static float GetAvgValue(const std::array<float, N>& values) {
        float sum = 0;
        for (float v : values) sum += v;
        return N ? sum / static_cast<float>(N) : 0.f;
    }
    template <std::size_t N>
    static void FillArrayWithValue(std::array<float, N>& values, float value) { values.fill(value); }
    // Half-way values go to the even neighbour.
    static int RoundToEven(float v);

    void Start() override;
    void Update() override;

private:
    platform::Routine AutoSetup();
    platform::Vector2 ScreenPoint(const platform::Vector2& bottomLeft);
    void BeginDrag();
    void FollowDrag();
    void ReleaseDrag();
    void ShiftHistory();
    void StoreCurrent(int value);
    int StoredCurrent() const;
};
