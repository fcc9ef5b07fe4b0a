#pragma once

// The whole control kit in one include.
#include "Accessibility.h"
#include "BarMeter.h"
#include "BrandPanel.h"
#include "ChoiceSegment.h"
#include "ColourRole.h"
#include "Fonts.h"
#include "Knob.h"
#include "KnobFace.h"
#include "LookAndFeel.h"
#include "Palette.h"
#include "Product.h"
#include "Readout.h"
#include "ResizeGrip.h"
#include "TitledComboBox.h"
#include "Toggle.h"
#include "TopBar.h"
