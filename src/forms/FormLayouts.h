#pragma once
// The stored layouts: each creates its window's controls with their stored places, sizes,
// settings, pictures and handlers, as the form's constructor expects.
class TFormMain;
class TFormAbout;

void LoadMainFormLayout(TFormMain& form);
void LoadAboutFormLayout(TFormAbout& form);
