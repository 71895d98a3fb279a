#pragma once
// Texts of the module's factory and class records.

#define SOLENNE_VENDOR "Tamsk"
#define SOLENNE_VENDOR_URL "https://www.tamsk.audio"
#define SOLENNE_VENDOR_EMAIL "support@tamsk.audio"
#define SOLENNE_VERSION "1.2.0"
#define SOLENNE_SDK_VERSION "VST 3.8.1"
#define SOLENNE_PROCESSOR_NAME "Solenne"
#define SOLENNE_CONTROLLER_NAME "SolenneController"
#define SOLENNE_SUBCATEGORIES "Fx|Reverb"
