// The monitor program. Wiring of the terminal device, drive C: and the interpreter comes
// with the terminal device.
int main() { return 0; }
