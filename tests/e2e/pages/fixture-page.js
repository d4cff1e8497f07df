// Script functions the fixture's root component calls: the client's host page plus these.
window.velmoraFixture = {
  shout(text) {
    return `${text.toUpperCase()}!`;
  },

  // Calls back into C++ through the reference and returns what C++ answered.
  async callBack(reference, a, b) {
    return reference.invokeMethodAsync('Add', a, b);
  },

  // Shows the bytes as an image and reports its size once decoded.
  measureImage(bytes, type) {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight} from ${bytes.length} bytes`);
      image.onerror = () => reject(new Error('the image could not be decoded'));
      image.src = URL.createObjectURL(new Blob([bytes], { type }));
    });
  },
};

Object.assign(window.velmoraFixture, {
  noop() {},

  // Awaits `count` callbacks one after the other; the callbacks per second.
  async callbackRate(reference, count) {
    const start = performance.now();
    for (let i = 0; i < count; i += 1) await reference.invokeMethodAsync('Noop');
    return count / ((performance.now() - start) / 1000);
  },
});
