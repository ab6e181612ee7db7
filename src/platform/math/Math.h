#pragma once
// The engine's math library in one include: vectors, rotations, matrices, rects, colours and random numbers.
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/ColorUtility.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/math/RandomState.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
