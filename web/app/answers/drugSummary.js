// The drug summary dialog registers its callback reference here; a drug mention in an answer then
// asks it to show the summary of that drug.
import { nameOf } from '../names.js';

let reference = null;

export function registerDrugSummary(callbackReference) {
  if (!callbackReference || typeof callbackReference.invokeMethodAsync !== 'function') {
    throw new TypeError('the drug summary registers a callback reference');
  }
  reference = callbackReference;
}

export function unregisterDrugSummary() {
  reference = null;
}

export const drugSummary = Object.freeze({
  show: (name) => (reference ? reference.invokeMethodAsync(nameOf('CallbackMethods', 'ShowDrugSummary'), name) : Promise.resolve(null)),
});
