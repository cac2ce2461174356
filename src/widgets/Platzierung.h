#pragma once

class Form;

// Places the frame and a page window whenever the page window becomes active.
void positioniereForm(Form *frm);
void passeRahmenGroesseAn(double breite, double hoehe);
// Stores the frame's position under the page window's name (".top", then ".left").
void speichereRahmenPosition(Form *frm);
// Sets a dialog's own position from its stored keys / stores it.
void ladeFormPosition(Form *frm);
void speichereFormPosition(Form *frm);
