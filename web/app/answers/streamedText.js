// The text of an answer as it streams in, kept in the pieces it arrived in, so that a piece costs
// what it holds and not what came before it. The whole text is joined only when asked for. For
// rendering, the text is split into finished blocks (each ends after a blank line outside a code
// fence; they never change again) and the open block after them, the only part read again as
// pieces arrive. `marker` is a text removed wherever it appears (also when it arrives in parts).
export class StreamedText {
  constructor(marker) {
    this.marker = marker;
    this.pieces = [''];
    this.restart();
  }

  // The whole text as it arrived.
  get value() {
    if (this.pieces.length > 1) this.pieces = [this.pieces.join('')];
    return this.pieces[0];
  }

  // Replaces the whole text; a value that extends the current one is taken as an append, which
  // keeps the finished blocks.
  set(value) {
    const current = this.value;
    if (value.startsWith(current)) {
      this.append(value.slice(current.length));
      return;
    }
    this.pieces = [value];
    this.replaced = true;
  }

  append(piece) {
    if (piece === '') return;
    this.pieces.push(piece);
    this.pending.push(piece);
  }

  // Splits the text into blocks again from its start, at the next takeFinished().
  restart() {
    this.replaced = false;  // whether set() gave a text that does not extend the one before
    this.pending = [this.value];
    this.open = '';
    this.lineStart = 0;  // in `open`: where its last line starts
    this.scanned = 0;  // in `open`: how far it was searched for line ends
    this.inFence = false;
  }

  // Takes in what arrived since the last call and answers the text of the blocks it finished
  // ('' when none), cleaned of the marker; `open` is then the open block, cleaned.
  takeFinished() {
    if (this.pending.length === 0) return '';
    const joined = this.open + this.pending.join('');
    this.pending = [];
    this.open = this.marker ? joined.replaceAll(this.marker, '') : joined;
    // A marker completed by the new text started in the last line, which is searched again.
    if (this.open.length !== joined.length) this.scanned = this.lineStart;
    const boundary = this.findBoundary();
    if (boundary === 0) return '';
    const finished = this.open.slice(0, boundary);
    this.open = this.open.slice(boundary);
    this.lineStart -= boundary;
    this.scanned -= boundary;
    return finished;
  }

  // Where the last finished block in `open` ends (after a blank line that follows some text
  // outside a fence), or 0.
  findBoundary() {
    let boundary = 0;
    const text = this.open;
    for (let newline = text.indexOf('\n', this.scanned); newline !== -1; newline = text.indexOf('\n', newline + 1)) {
      const line = text.slice(this.lineStart, newline);
      if (/^\s{0,3}(```|~~~)/.test(line)) this.inFence = !this.inFence;
      else if (!this.inFence && line.trim() === '' && this.lineStart > boundary) boundary = newline + 1;
      this.lineStart = newline + 1;
    }
    this.scanned = text.length;
    return boundary;
  }
}
