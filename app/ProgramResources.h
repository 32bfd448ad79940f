// The program's own resources (icon 128, the application icon), registered with the platform's
// resource table. Idempotent; call before the first window loads one.
#pragma once

void RegisterProgramResources();
