#pragma once

// The whole control kit in one include.
#include "BarMeter.h"
#include "BrandPanel.h"
#include "ChoiceSegment.h"
#include "ColourRole.h"
#include "Fonts.h"
#include "Knob.h"
#include "KnobFace.h"
#include "LitState.h"
#include "LookAndFeel.h"
#include "Palette.h"
#include "Product.h"
#include "Readout.h"
#include "Toggle.h"
#include "TopBar.h"
